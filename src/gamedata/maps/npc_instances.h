// NPC instances: the NPCs placed on the current map, one per slot of the
// table `npc` (the slot index is the NPC's reference number).
//
// Location file (the map's "l" lump): a 7-byte header, then six arrays of
// 300 signed 16-bit little-endian words: tile x, tile y + 1, definition
// index + 1, direction, frame, pool. Entry i of each belongs to slot i.
//
// Instance document (map-state file "_l.reld.tmp", and the same nodes in
// saved games): root "npcs", one "npc" = slot child per occupied slot with
// "id" (definition index), "pool", "x", "y", "z", "d", "fr", "xgo" and "ygo"
// (only when not 0), "extravec", the flags "ignore_walls",
// "not_obstruction", "suspend_use", "suspend_move" (present when set) and
// "edit" 0 last.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/typedarray.h"
#include "core/xypair.h"

struct Slice;
namespace Reload {
struct Node;
}

constexpr int kMaxNPCInstances = 300;
constexpr int64_t kNPCLocationHeaderBytes = 7;

// 25 words; the order is that of the record map play keeps.
struct NPCInst {
  int32_t x = 0, y = 0;        // pixels (tile * 20)
  int32_t z = 0;               // height above the ground, pixels
  int32_t id = 0;              // definition index + 1; 0 empty; negative hidden
  int32_t pool = 0;            // 0 local, 1 global
  int32_t xgo = 0, ygo = 0;    // pixels still to walk (positive: west, north)
  int32_t dir = 0;             // 0 up, 1 right, 2 down, 3 left
  int32_t frame = 0;           // walking animation frame
  TypedArray extra = nullptr;  // owned integer vector, or null when never made
  int32_t ignore_walls = 0;    // booleans -1 / 0
  int32_t not_obstruction = 0;
  int32_t suspend_use = 0;
  int32_t suspend_move = 0;
  Slice* slice = nullptr;      // owned walkabout container slice
  TypedArray zones = nullptr;  // owned sorted array of the zone ids under it
  // Movement and pathing state of map play.
  int32_t still_ticks = 0;
  int32_t pathing_mode = 0;    // 0 none, 1 walk to an NPC, 2 walk to a tile
  int32_t path_wait = 0;
  int32_t dest_x = 0, dest_y = 0;   // destination tile of mode 2
  int32_t target_npc = 0;      // instance index for mode 1
  int32_t stop_beside = 0;
  int32_t stop_after_still_ticks = 0;
  int32_t stopped_for_others = 0;

  NPCInst() = default;
  NPCInst(const NPCInst&) = delete;
  NPCInst& operator=(const NPCInst&) = delete;
  // The walkabout slice belongs to the map's slice tree as well, which may be
  // gone by then; only clear_npc_inst deletes it.
  ~NPCInst();
};

using NPCTable = std::span<NPCInst>;

// The current map's instances.
extern std::array<NPCInst, kMaxNPCInstances> npc;

// Frees the slot's extra data and zone array, deletes its walkabout slice
// and zeroes every word.
void clear_npc_inst(NPCInst& inst);

// Fills every slot from a location file; parts the file lacks read as 0. A
// pool other than 0 or 1 empties that slot (logged). An unreadable file
// leaves every slot empty (logged).
void loadnpcl(const std::string& filename, NPCTable npcs);

// Fills one instance from an "npc" node, offset (in tiles) added to its
// position. Without an "id" child the slot is left empty.
void load_npc_instance(Reload::Node* node, NPCInst& inst, XYPair offset);
// Appends one "npc" = slot child for the instance, offset (in tiles) taken
// from its position.
void save_npc_instance(Reload::Node* parent, int slot, const NPCInst& inst, XYPair offset);
// Appends every occupied slot under node, in slot order.
void save_npc_instances(Reload::Node* node, NPCTable npcs);
// Writes the table as an instance document to file.
void save_npc_instances_file(const std::string& filename, NPCTable npcs);
// Writes the current map's table to mapstatetempname(map, prefix) + "_l.reld.tmp".
void save_npc_instances_tmp(int map, const std::string& prefix);
// Empties every slot, then fills those whose "npc" child exists.
void load_npc_instances(Reload::Node* node, NPCTable npcs);
// The same from a document file; a file that cannot be loaded is reported
// and leaves the table as it was.
void load_npc_instances(const std::string& filename, NPCTable npcs);
