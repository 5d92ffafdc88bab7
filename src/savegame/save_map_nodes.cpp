// The "vehicle", "maps" and "slices" children of the save document.
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/xypair.h"
#include "game/game_state.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "savegame/save_document.h"
#include "savegame/save_report.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/types/slice_io.h"

namespace {

constexpr int kScriptLayerLookup = -100005;
constexpr int kSliceSpecial = 1;
constexpr const char* kVehicleFlags[] = {"mounting", "rising", "falling",
                                         "init_dismount", "trigger_cleanup", "ahead"};

bool saves_script_layer() {
  return Reload::Ext::NodeByPath(get_general_reld(), "/saved_games/sprite_layer") != nullptr;
}

}  // namespace

// The vehicle state of the map world holds only the riding flag and the
// vehicle's NPC; without a vehicle id to write, the node stays empty, which
// reads back as "no vehicle in use".
void gamestate_vehicle_to_reload(Reload::Node* parent) { Reload::SetChildNode(parent, "vehicle"); }

void gamestate_vehicle_from_reload(Reload::Node* node) {
  if (!Reload::GetChildByName(node, "id")) return;
  int32_t active = 0, npc_ref = 0;
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name == "id") return;
    if (name != "state") {
      savereport::unexpected(862, "gamestate_vehicle_from_reload", "node:/", name);
      return;
    }
    walk_save_node(ch, [&](Reload::Node* st, std::string_view sname) {
      if (sname == "active") active = save_int(st);
      else if (sname == "npc") npc_ref = save_int(st);
      else if (sname == "old_speed") return;
      else {
        for (const char* flag : kVehicleFlags)
          if (sname == flag) return;
        savereport::unexpected(860, "gamestate_vehicle_from_reload", "_ch1://", sname);
      }
    });
  });
  // Riding needs the vehicle's definition (its speed above all), which the
  // map world's vehicle state cannot hold yet: mounting the party from a
  // save now would leave it unable to move. The saved state is checked and
  // logged, and the party loads on foot.
  (void)active;
  (void)npc_ref;
  debugline("RSAV: saved vehicle state not restored; the party loads on foot");
}

void gamestate_maps_to_reload(Reload::Node* parent) {
  Reload::Node* maps = Reload::SetChildNode(parent, "maps");
  Reload::Node* map = Reload::appendchildnode(maps, "map", gam.map);
  Reload::SetChildNode(map, "npcs");
}

void gamestate_maps_from_reload(Reload::Node* node) {
  bool found = false;
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name != "map") {
      savereport::unexpected(545, "gamestate_maps_from_reload", "node:/", name);
      return;
    }
    if (Reload::GetInteger(ch) != gam.map) return;
    found = true;
    gamestate_npcs_from_reload(Reload::GetChildByName(ch, "npcs"), gam.map);
  });
  if (!found) rsav_slot_error("couldn't find saved data for current map " + std::to_string(gam.map));
}

void gamestate_npcs_from_reload(Reload::Node* node, int map) {
  const XYPair offset = map >= 0 ? load_map_gmap(map) : XYPair{0, 0};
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
  if (!SliceTable.Root) return;
  if (SliceTable.ScriptLayer && SliceTable.ScriptLayer->NumChildren > 0)
    showbug("RSAV: old sprite_layer meant to be empty");
  if (SliceTable.ScriptLayer) DeleteSlice(&SliceTable.ScriptLayer, 0);
  Slice* fresh = NewSliceByType(kSliceSpecial, SliceTable.Root);
  if (SliceTable.TextboxLayer && SliceTable.TextboxLayer->Parent == SliceTable.Root)
    InsertSliceBefore(SliceTable.TextboxLayer, fresh);
  fresh->Fill = 1;
  RefreshSliceScreenPos(fresh);
  SliceTable.ScriptLayer = fresh;
  sliceloadfromnode(fresh, layer, true);
  if (fresh->Lookup != kScriptLayerLookup) {
    debugerror("RSAV: sprite_layer has unexpected lookup code " + std::to_string(fresh->Lookup));
    fresh->Lookup = kScriptLayerLookup;
  }
}
