// The handle checks of the built-in commands. Every message begins with the
// running command's name and goes to the script error reporter.
#include "script/handles.h"

#include <iterator>
#include <string>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "game/static_tables.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_handles.h"

namespace {

// A slice handle keeps its slot in the low 21 bits and a generation in bits 21 to 28; the second
// mask covers everything except that generation.
constexpr uint32_t slot_mask = 0x1FFFFF;
constexpr uint32_t outside_generation = 0xE01FFFFF;

void report(const std::string& message, int level) {
  if (level <= 0) return;
  scripterr_filtered(current_command_name() + ": " + message, level);
}

}  // namespace

// An unknown kind gives an empty string, which describe_handle takes as having no description.
std::string handle_kind_name(int32_t kind) {
  // The order of the program's table of kind names.
  static constexpr int32_t kinds[] = {hkZone, hkNPC, hkNumber, hkMenu, hkMenuItem, hkSlice, hkInvalid};
  // The two arrays are matched by position, so a kind added to one must be added to the other at
  // the same place.
  static_assert(std::size(kinds) == handle_kind_names.size());
  for (size_t i = 0; i < std::size(kinds); ++i)
    if (kinds[i] == kind) return handle_kind_names[i];
  return "";
}

// ---- Slices -----------------------------------------------------------------------------

Slice* get_handle_slice_quick(int32_t handle, int level) {
  const uint32_t slot = uint32_t(handle) & slot_mask;
  if (int64_t(slot) <= plotslices_upper_bound()) {
    const PlotSliceEntry& entry = plotslices[slot];
    // The whole handle is compared, not just the slot, so an old handle does not reach a newer
    // slice that has taken over its slot with another generation.
    if (entry.handle == handle && entry.slice) return entry.slice;
  }
  return get_handle_slice_error(handle, level);
}

// Works out why the quick lookup failed and always returns null. A level of 0 or less skips the
// work, since nothing would be reported.
Slice* get_handle_slice_error(int32_t handle, int level) {
  if (level <= 0) return nullptr;
  const uint32_t slot = uint32_t(handle) & slot_mask;
  if (slot == 0 || int64_t(slot) > plotslices_upper_bound()) {
    report(std::to_string(handle) + " is not a slice handle", level);
    return nullptr;
  }
  const PlotSliceEntry& entry = plotslices[slot];
  const bool freed = entry.handle == handle && !entry.slice;
  const bool generation_only =
      (uint32_t(entry.handle) & outside_generation) == (uint32_t(handle) & outside_generation);
  if (freed || generation_only) {
    // A deleted slice is reported only above level 2; at levels 1 and 2 the caller just gets null.
    // A value that never was a slice handle is reported at any positive level.
    if (level > 2) report("the slice with handle " + std::to_string(handle) + " has been deleted", level);
    return nullptr;
  }
  report(std::to_string(handle) + " is not a slice handle", level);
  return nullptr;
}

Slice* get_handle_typed_slice(int32_t handle, int type, int level) {
  Slice* slice = get_handle_slice_quick(handle, level);
  // A null slice passes straight through, its failure having been handled by the lookup. A slice
  // of the wrong type is reported at serrBadOp whatever level was given.
  if (!slice || slice->SliceType == type) return slice;
  slice_error(slice, "is not a " + SliceTypeNameByCode(type), serrBadOp);
  return nullptr;
}

// ---- Zones ------------------------------------------------------------------------------

int32_t zone_id_from_arg(int32_t value, int level) {
  const int32_t top = handle_top_bits(value);
  // A plain ID has top bits 0 and a zone handle has -2; both carry the zone number in the low 27
  // bits, so 5 and the handle of zone 5 give the same result. As IDs start at 1, a return of 0 can
  // mean failure.
  if (top == 0 || top == -2) {
    const int32_t id = value & 0x7FFFFFF;
    if (!bounds_check_arg(id, 1, 10000, "zone ID", "", level)) return 0;
    return id;
  }
  report("Expected zone ID or handle, got " + describe_handle(value), level);
  return 0;
}

// ---- NPCs -------------------------------------------------------------------------------

int32_t last_npc_def_index(int pool) {
  if (pool < 0 || pool >= int(npcs.size())) return -1;
  return int32_t(npcs[size_t(pool)].size()) - 1;
}

std::string npc_pool_name(int pool) {
  if (pool == 0) return "Local";
  if (pool == 1) return "Global";
  return "Pool " + std::to_string(pool);
}

// Finds the instance without reporting anything. A negative value maps straight to its slot, which
// may be empty; an ID is searched for in slot order, and copy says how many matches to pass over.
// For ID 4 and copy 1, the result is the second instance in the pool whose stored id is 5.
int npcref_index(int32_t value, int copy, int pool) {
  if (value < -kMaxNPCInstances) return -1;
  if (value < 0) return ~value;
  if (value > last_npc_def_index(pool)) return -1;
  int found = 0;
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    if (npc[size_t(i)].id == value + 1 && npc[size_t(i)].pool == pool) {
      if (found == copy) return i;
      ++found;
    }
  }
  return -1;
}

int npc_index_from_arg(int32_t value, int level, int pool) {
  if (value < 0) {
    // Any negative value is a reference; only the table's own slots are.
    const int64_t index = ~int64_t(value);
    if (index >= kMaxNPCInstances) {
      report("invalid NPC reference " + std::to_string(value), level);
      return -1;
    }
    // Stored ids are the definition number plus one, which leaves 0 to mark an empty slot.
    if (npc[size_t(index)].id == 0) {
      report("invalid NPC reference " + std::to_string(value) + " (maybe the NPC was deleted?)", level);
      return -1;
    }
    return int(index);
  }
  // The first match in slot order wins. NPCs with a negative stored id are not found, because
  // value + 1 is positive.
  for (int i = 0; i < kMaxNPCInstances; ++i)
    if (npc[size_t(i)].id == value + 1 && npc[size_t(i)].pool == pool) return i;
  report("no " + npc_pool_name(pool) + " NPCs with ID " + std::to_string(value) + " exist", level);
  return -1;
}

// Takes either an NPC reference or a definition ID; pool -1 means that the script gave no pool.
// The outputs count only when the result is true, as the reference branch may fill them before it
// fails.
bool npc_def_from_arg(int32_t value, int pool, int32_t& out_id, int32_t& out_pool) {
  if (value < 0) {
    if (pool != -1) {
      report("npc pool argument is only allowed when using an NPC ID, but an NPC reference was used",
             serrBadOp);
      return false;
    }
    const int index = npc_index_from_arg(value, serrBadOp, 0);
    if (index < 0) return false;
    const NPCInst& inst = npc[size_t(index)];
    out_pool = inst.pool;
    // A negative stored id is a disabled NPC and is turned positive first, so both 5 and -5 give
    // definition 4. Negating in 64 bits avoids overflow at the lowest int32.
    out_id = (inst.id < 0 ? -int64_t(inst.id) : inst.id) - 1;
    if (out_id > last_npc_def_index(out_pool)) {
      report("NPC reference " + std::to_string(value) + " is for a disabled NPC with invalid ID " +
                 std::to_string(inst.id) + " (the map must be incompletely loaded)",
             serrBadOp);
      return false;
    }
    return true;
  }
  // The default of pool 0 is applied only now, because the reference branch had to know whether a
  // pool was given.
  if (pool == -1) pool = 0;
  if (pool < 0 || pool >= int(npcs.size())) {
    report("invalid NPC pool " + std::to_string(pool), serrBadOp);
    return false;
  }
  if (value > last_npc_def_index(pool)) {
    report("invalid NPC ID " + std::to_string(value), serrBadOp);
    return false;
  }
  out_id = value;
  out_pool = pool;
  return true;
}

// An offset outside the record is reported as a bug of the engine, not as a script error, and
// nothing is written.
void SetNPCD(NPCDef& definition, int offset, int32_t value) {
  if (offset < 0 || offset >= int(definition.words.size())) {
    showbug("SetNPCD: " + std::to_string(offset) + " is an invalid integer offset");
    return;
  }
  definition.words[size_t(offset)] = value;
}

// ---- Menus ------------------------------------------------------------------------------

bool menu_slot_from_handle(int32_t handle, int32_t& slot, int level) {
  // Set before any check, so slot is negative on every failure.
  slot = -1;
  if (handle_top_bits(handle) != hkMenu) {
    report("Expected menu handle, got " + describe_handle(handle), level);
    return false;
  }
  slot = script_open_menu_of_handle(handle);
  if (slot >= 0) return true;
  report("Invalid menu handle " + std::to_string(handle) + " (menu already closed)", level);
  return false;
}

bool menu_item_from_handle(int32_t handle, int32_t& menu, int32_t& item, int level) {
  menu = item = -1;
  if (handle_top_bits(handle) != hkMenuItem) {
    report("Expected menu item handle, got " + describe_handle(handle), level);
    return false;
  }
  if (script_menu_item_of_handle(handle, menu, item)) return true;
  // Sets both outputs back to -1 in case the failed lookup has changed them.
  menu = item = -1;
  report("invalid menu item handle " + std::to_string(handle) + " (menu item already deleted)", level);
  return false;
}

// ---- The map ----------------------------------------------------------------------------

bool check_map_layer(int32_t layer, int level) {
  // With no layers loaded, last is -1 and every layer is refused.
  const int32_t last = int32_t(maptiles.size()) - 1;
  if (layer >= 0 && layer <= last) return true;
  report("invalid map layer " + std::to_string(layer) + " -- last map layer is " + std::to_string(last),
         level);
  return false;
}

bool check_map_position(int32_t x, int32_t y) {
  // The size of layer 0 stands for the whole map. With no layers it is 0 by 0, so every position
  // is refused.
  const int32_t wide = maptiles.empty() ? 0 : maptiles[0].wide;
  const int32_t high = maptiles.empty() ? 0 : maptiles[0].high;
  if (x >= 0 && x < wide && y >= 0 && y < high) return true;
  report("invalid map position " + std::to_string(x) + "," + std::to_string(y) + " -- map is " +
             std::to_string(wide) + "*" + std::to_string(high) + " tiles",
         serrBadOp);
  return false;
}
