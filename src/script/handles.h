// Script handles: every engine object reaches scripts as one 32-bit integer
// whose top five bits (value >> 27) tell its kind. The checks here turn a
// command argument into its object, reporting with the command's name.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_script.h"   // get_handle_slice_quick

struct Slice;
struct NPCDef;
struct ZoneInfo;

enum HandleKind : int32_t {
  hkZone = -2,
  hkNPC = -1,
  hkNumber = 0,
  hkMenu = 1,
  hkMenuItem = 2,
  hkSlice = 12,
  hkInvalid = 16,
};
inline int32_t handle_top_bits(int32_t value) { return value >> 27; }
// "zone", "NPC", "unrecognised", "menu", "menu item", "slice", "ERROR"; "" for
// other kinds.
std::string handle_kind_name(int32_t kind);

// Slices. The quick test is declared with the core's needs.
Slice* get_handle_slice_error(int32_t handle, int level);
// The slice when it is of type; "is not a <type>" at level 5 otherwise.
Slice* get_handle_typed_slice(int32_t handle, int type, int level);

// A zone id 1..10000 from a plain number or a zone handle, or 0.
int32_t zone_id_from_arg(int32_t value, int level);

// NPCs: references -300..-1 (NOT instance index) or definition ids.
int npcref_index(int32_t value, int copy = 0, int pool = 0);
int npc_index_from_arg(int32_t value, int level, int pool = 0);
bool npc_def_from_arg(int32_t value, int pool, int32_t& out_id, int32_t& out_pool);
// The last definition index of pool, -1 for a pool that does not exist.
int32_t last_npc_def_index(int pool);
std::string npc_pool_name(int pool);
void SetNPCD(NPCDef& definition, int offset, int32_t value);

// Open menus and their items (through the menus' seam).
bool menu_slot_from_handle(int32_t handle, int32_t& slot, int level);
bool menu_item_from_handle(int32_t handle, int32_t& menu, int32_t& item, int level);

// The current map.
bool check_map_layer(int32_t layer, int level);
bool check_map_position(int32_t x, int32_t y);

// What a handle names, for the extra arrays and the descriptions.
struct DecodedHandle {
  Slice* slice = nullptr;
  int32_t npc = -1;            // instance index
  ZoneInfo* zone = nullptr;
  int32_t menu = -1;           // open-menu index
  int32_t item = -1;           // item index within that menu
};
// The kind code of handle, filling out with its object; invalid handles are
// reported at error_level when that is 1 or more.
int32_t decode_handle(DecodedHandle& out, int32_t handle, int error_level);
inline int32_t decode_handle_text(DecodedHandle& out, int32_t handle, int error_level) {
  return decode_handle(out, handle, error_level);
}
// A readable text of a value that may be a handle.
std::string describe_handle(int32_t value, bool short_form = false);
