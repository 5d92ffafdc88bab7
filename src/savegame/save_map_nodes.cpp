// The "vehicle", "maps" and "slices" children of the save document.
#include <iterator>
#include <string>
#include <string_view>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/xypair.h"
#include "game/game_state.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "gamedata/vehicles.h"
#include "savegame/save_document.h"
#include "savegame/save_report.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/types/slice_io.h"

namespace {

// Writes and reads the vehicle, the current map and the script slice layer of a save. The writers
// take live state from vstate, gam and SliceTable, and the readers put it back. In the vehicle and
// map nodes an unknown child is reported and skipped. gam.map must be set before the maps are
// read, since its number picks the entry to load. The vehicle's definition comes from the game's
// own lump, not from the save.
constexpr int kScriptLayerLookup = -100005;
constexpr int kSliceSpecial = 1;
// Each name is a node name in the save and also the partner, by index, of a pointer in
// vehicle_flag, so the two lists must keep the same order and length.
constexpr const char* kVehicleFlags[] = {"mounting", "rising", "falling",
                                         "init_dismount", "trigger_cleanup", "ahead"};

bool saves_script_layer() {
  return Reload::Ext::NodeByPath(get_general_reld(), "/saved_games/sprite_layer") != nullptr;
}

int32_t* vehicle_flag(std::string_view name) {
  int32_t* const flags[] = {&vstate.mounting, &vstate.rising, &vstate.falling,
                            &vstate.init_dismount, &vstate.trigger_cleanup, &vstate.ahead};
  for (size_t i = 0; i < std::size(kVehicleFlags); ++i)
    if (name == kVehicleFlags[i]) return flags[i];
  return nullptr;
}

}  // namespace

void gamestate_vehicle_to_reload(Reload::Node* parent) {
  Reload::Node* node = Reload::SetChildNode(parent, "vehicle");
  if (vstate.id < 0) return;
  Reload::SetChildInteger(node, "id", vstate.id);
  Reload::Node* st = Reload::SetChildNode(node, "state");
  Reload::SetChildInteger(st, "active", vstate.active);
  Reload::SetChildInteger(st, "npc", vstate.npc);
  Reload::SetChildInteger(st, "old_speed", vstate.old_speed);
  // A flag is saved as the mere presence of its node: 1 and -1 both write it, and both come back
  // as -1.
  for (const char* name : kVehicleFlags)
    if (*vehicle_flag(name)) Reload::SetChildNode(st, name);
}

void gamestate_vehicle_from_reload(Reload::Node* node) {
  // A vehicle node without an id, as the writer leaves it when vstate.id is negative, changes
  // nothing in vstate.
  if (!Reload::GetChildByName(node, "id")) return;
  // Every state value not in the file reads as 0, a missing "state" too.
  vstate.active = vstate.npc = vstate.old_speed = 0;
  for (const char* name : kVehicleFlags) *vehicle_flag(name) = 0;
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name == "id") {
      vstate.id = save_int(ch);
      return;
    }
    if (name != "state") {
      savereport::unexpected(862, "gamestate_vehicle_from_reload", "node:/", name);
      return;
    }
    walk_save_node(ch, [&](Reload::Node* st, std::string_view sname) {
      if (sname == "active") vstate.active = save_int(st);
      else if (sname == "npc") vstate.npc = save_int(st);
      else if (sname == "old_speed") vstate.old_speed = save_int(st);
      else if (int32_t* flag = vehicle_flag(sname)) *flag = -1;
      else savereport::unexpected(860, "gamestate_vehicle_from_reload", "_ch1://", sname);
    });
  });
  // The definition is the game's, not the save's: a vehicle the author has
  // since changed rides with its new speed and height. An id past the lump
  // reads as an all-zero record.
  if (vstate.id < 0) return;
  load_vehicle_data(game_lump_prefix + ".veh", vstate.dat, vstate.id);
  // old_speed comes from the save, but the current speed and the elevation are not in it and are
  // taken from the record just loaded.
  vstate.elevation = vstate.dat.elevation;
  vstate.speed = vstate.dat.speed;
}

void gamestate_maps_to_reload(Reload::Node* parent) {
  Reload::Node* maps = Reload::SetChildNode(parent, "maps");
  Reload::Node* map = Reload::appendchildnode(maps, "map", gam.map);
  // An empty npcs child makes the reader clear the NPC instances and load none.
  Reload::SetChildNode(map, "npcs");
}

void gamestate_maps_from_reload(Reload::Node* node) {
  bool found = false;
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name != "map") {
      savereport::unexpected(545, "gamestate_maps_from_reload", "node:/", name);
      return;
    }
    // Entries for other maps are passed over without a report. Should two entries match, the later
    // one stands, because each read clears the NPC list first.
    if (Reload::GetInteger(ch) != gam.map) return;
    found = true;
    gamestate_npcs_from_reload(Reload::GetChildByName(ch, "npcs"), gam.map);
  });
  if (!found) rsav_slot_error("couldn't find saved data for current map " + std::to_string(gam.map));
}

void gamestate_npcs_from_reload(Reload::Node* node, int map) {
  const XYPair offset = map >= 0 ? load_map_gmap(map) : XYPair{0, 0};
  // Cleared before the walk, so an instance the save does not mention ends up empty instead of
  // keeping its earlier state.
  for (NPCInst& inst : npc) clear_npc_inst(inst);
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name != "npc") {
      savereport::unexpected(569, "gamestate_npcs_from_reload", "node:/", name);
      return;
    }
    const int64_t i = Reload::GetInteger(ch);
    if (i < 0 || i >= int64_t(npc.size())) {
      rsav_slot_error("invalid npc instance " + std::to_string(i));
      return;
    }
    load_npc_instance(ch, npc[size_t(i)], offset);
  });
}

void gamestate_slices_to_reload(Reload::Node* parent) {
  Reload::Node* node = Reload::SetChildNode(parent, "slices");
  if (!saves_script_layer() || !SliceTable.ScriptLayer) return;
  SliceSaveToNode(SliceTable.ScriptLayer, Reload::SetChildNode(node, "sprite_layer"), true);
}

void gamestate_slices_from_reload(Reload::Node* node) {
  Reload::Node* layer = Reload::GetChildByName(node, "sprite_layer");
  if (!layer) return;
  if (!saves_script_layer()) {
    debugline("RSAV: Ignoring saved spritelayer");
    return;
  }
  // This return and the ones above come before the delete, so the present layer survives when
  // nothing is going to replace it.
  if (!SliceTable.Root) return;
  if (SliceTable.ScriptLayer && SliceTable.ScriptLayer->NumChildren > 0)
    showbug("RSAV: old sprite_layer meant to be empty");
  if (SliceTable.ScriptLayer) DeleteSlice(&SliceTable.ScriptLayer, 0);
  Slice* fresh = NewSliceByType(kSliceSpecial, SliceTable.Root);
  // The new layer goes in front of the text box layer when that is a direct child of the root;
  // otherwise it stays where NewSliceByType put it.
  if (SliceTable.TextboxLayer && SliceTable.TextboxLayer->Parent == SliceTable.Root)
    InsertSliceBefore(SliceTable.TextboxLayer, fresh);
  fresh->Fill = 1;
  RefreshSliceScreenPos(fresh);
  SliceTable.ScriptLayer = fresh;
  sliceloadfromnode(fresh, layer, true);
  // Checked after the load, whose data may have changed the code. A mismatch is logged, and the
  // layer still ends with kScriptLayerLookup.
  if (fresh->Lookup != kScriptLayerLookup) {
    debugerror("RSAV: sprite_layer has unexpected lookup code " + std::to_string(fresh->Lookup));
    fresh->Lookup = kScriptLayerLookup;
  }
}
