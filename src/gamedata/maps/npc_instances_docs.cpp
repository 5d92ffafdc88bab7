// The tree-document form of the NPC instance table: the map-state file
// "_l.reld.tmp" and the same nodes inside saved games.
//
// Documents come from files: every number is kept to the 32-bit range of
// the record before it is stored, and only slots of the table are read.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gamedata/extra_vectors.h"
#include "gamedata/maps/map_state.h"
#include "gamedata/maps/npc_instances.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

// Being 64-bit, it makes the offset products and position sums below 64-bit too, so an extreme
// position reaches to_int32 unwrapped.
constexpr int64_t kTilePixels = 20;

// Saturates instead of wrapping: 2147483648 becomes 2147483647, not a negative number.
int32_t to_int32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t child_int32(Reload::Node* node, const char* name) {
  return to_int32(Reload::GetChildInteger(node, name, 0));
}

// Only the child's presence counts, so a flag node holding 0 still reads as -1.
int32_t flag_of(Reload::Node* node, const char* name) {
  return Reload::HasChild(node, name) ? -1 : 0;
}

void save_flag(Reload::Node* node, const char* name, int32_t flag) {
  if (flag) Reload::appendchildnode(node, name);
}

}  // namespace

// Overwrites only the stored fields. The slice, zones and pathing state stay as they were, so a
// reused slot has to go through clear_npc_inst first, as load_npc_instances does.
void load_npc_instance(Reload::Node* node, NPCInst& inst, XYPair offset) {
  if (Reload::NodeName(node) != "npc")
    debug("load_npc_instance: loading npc data into a node misnamed \"" + Reload::NodeName(node) +
          "\"");
  // Only id is reset here; the other fields keep whatever the slot held before.
  if (!Reload::HasChild(node, "id")) {
    inst.id = 0;
    return;
  }
  // Documents hold the plain definition index and the table holds index + 1: a stored 4 becomes 5,
  // and a stored -1 gives 0, an empty slot.
  inst.id = to_int32(Reload::GetChildInteger(node, "id", 0) + 1);
  inst.pool = child_int32(node, "pool");
  // The offset is in tiles, the position in pixels: an offset of 2 moves the NPC by 40.
  inst.x = to_int32(Reload::GetChildInteger(node, "x", 0) + offset.x * kTilePixels);
  inst.y = to_int32(Reload::GetChildInteger(node, "y", 0) + offset.y * kTilePixels);
  inst.z = child_int32(node, "z");
  inst.dir = child_int32(node, "d");
  inst.frame = child_int32(node, "fr");
  inst.xgo = child_int32(node, "xgo");
  inst.ygo = child_int32(node, "ygo");
  load_extra_vector_or_clear(Reload::GetChildByName(node, "extravec"), &inst.extra,
                             "NPC instance");
  inst.ignore_walls = flag_of(node, "ignore_walls");
  inst.not_obstruction = flag_of(node, "not_obstruction");
  inst.suspend_use = flag_of(node, "suspend_use");
  inst.suspend_move = flag_of(node, "suspend_move");
}

// Callers skip empty slots: an id of 0 would be written as -1. A hidden NPC with id -5 is written
// as 4 and so loads back as 5, shown.
void save_npc_instance(Reload::Node* parent, int slot, const NPCInst& inst, XYPair offset) {
  Reload::Node* n = Reload::appendchildnode(parent, "npc", slot);
  // A hidden NPC is stored like a shown one; loading re-checks its tags.
  Reload::appendchildnode(n, "id", std::abs(int64_t{inst.id}) - 1);
  Reload::appendchildnode(n, "pool", inst.pool);
  Reload::appendchildnode(n, "x", int64_t{inst.x} - offset.x * kTilePixels);
  Reload::appendchildnode(n, "y", int64_t{inst.y} - offset.y * kTilePixels);
  Reload::appendchildnode(n, "z", inst.z);
  Reload::appendchildnode(n, "d", inst.dir);
  Reload::appendchildnode(n, "fr", inst.frame);
  // Leaving out a zero loses nothing, since child_int32 reads a missing child as 0.
  if (inst.xgo) Reload::appendchildnode(n, "xgo", inst.xgo);
  if (inst.ygo) Reload::appendchildnode(n, "ygo", inst.ygo);
  save_extra_vector(n, "extravec", inst.extra);
  save_flag(n, "ignore_walls", inst.ignore_walls);
  save_flag(n, "not_obstruction", inst.not_obstruction);
  save_flag(n, "suspend_use", inst.suspend_use);
  save_flag(n, "suspend_move", inst.suspend_move);
  Reload::appendchildnode(n, "edit", 0);
}

void save_npc_instances(Reload::Node* node, NPCTable npcs) {
  const int children = Reload::NumChildren(node);
  if (children > 0)
    debug("WARNING: saving NPC instances to a Reload node that already has " +
          std::to_string(children) + " children!");
  // The slot number is stored with each node, so gaps survive: occupied slots 0 and 7 are written
  // as "npc" 0 and 7, and return to those slots.
  for (size_t i = 0; i < npcs.size(); ++i) {
    if (npcs[i].id != 0) save_npc_instance(node, static_cast<int>(i), npcs[i], XYPair{});
  }
}

void save_npc_instances_file(const std::string& filename, NPCTable npcs) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "npcs");
  Reload::setrootnode(doc, root);
  save_npc_instances(root, npcs);
  Reload::SerializeBin(filename, doc);
  Reload::FreeDocument(doc);
}

// The map number only chooses the file name; the data is always the global table npc.
void save_npc_instances_tmp(int map, const std::string& prefix) {
  save_npc_instances_file(mapstatetempname(map, prefix) + "_l.reld.tmp", npc);
}

void load_npc_instances(Reload::Node* node, NPCTable npcs) {
  if (Reload::NodeName(node) != "npcs")
    debug("WARNING: load_npc_instances expected a node named 'npcs' but found '" +
          Reload::NodeName(node) + "' instead.");
  // Walks the table rather than the children, so a node numbered outside the table is never looked
  // up.
  for (size_t i = 0; i < npcs.size(); ++i) {
    clear_npc_inst(npcs[i]);
    if (Reload::Node* n = Reload::FindChildByInteger(node, static_cast<int64_t>(i), "npc"))
      load_npc_instance(n, npcs[i], XYPair{});
  }
}

void load_npc_instances(const std::string& filename, NPCTable npcs) {
  Reload::Doc* doc = Reload::loaddocument(filename, Reload::optLoadWhole);
  // Returning before any slot is cleared is what keeps the old table on failure.
  if (!doc) {
    debug_at_level(errError, "LOAD_NPC_INSTANCES: load failed");
    return;
  }
  load_npc_instances(Reload::DocumentRoot(doc), npcs);
  Reload::FreeDocument(doc);
}
