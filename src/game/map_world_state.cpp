// The state of the map in play that map preparation and drawing share, the
// presence of NPCs by their tag conditions, and keeping positions on the map.
#include <algorithm>
#include <string>

#include "backends/needs_game.h"
#include "core/bitarray.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "game/walkabouts.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "slices/slice.h"
#include "core/typedarray.h"

// The song a map asks for, which the main loop starts once its countdown runs out.
QueuedMusicChange queued_music_change;

int npc_instance_id(int index) { return index >= 0 && index < kMaxNPCInstances ? npc[size_t(index)].id : 0; }

// The current map's layers, pass map, foe map, zone map and tilesets.
std::vector<TileMap> maptiles;
TileMap passmap;
TileMap foemap;
ZoneMap zmap;
std::array<TilesetData*, 16> maptilesets{};

int32_t prevmap = -1;
std::string current_map_name;
MapNameDisplay map_name_display;
int32_t song_before_battle = -1;
VehicleState vstate;
int32_t textbox_speaker_npc = -1;
bool keep_vehicle_on_entry = false;

int32_t current_map_number() { return doors_current_map; }

namespace {

// Whether the definition lets its instance be seen now: both tag
// conditions hold and its one-time bit (when it has one) is not used yet.
bool npc_def_present(const NPCDef& def) {
  if (!tag_is_set(def.words[npcd_tag1], -1) || !tag_is_set(def.words[npcd_tag2], -1)) return false;
  const int32_t usetag = def.words[npcd_usetag];
  if (usetag > 0 && readbit(onetime_bits, 0, usetag)) return false;
  return true;
}

}  // namespace

void watch_npc_visibility_tags() {
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    NPCInst& inst = npc[i];
    if (inst.id == 0) continue;
    const int def = std::abs(inst.id) - 1;
    const bool known =
        inst.pool >= 0 && inst.pool <= 1 && def < static_cast<int>(npcs[inst.pool].size());
    const bool present = known && npc_def_present(npcs[inst.pool][def]);
    inst.id = present ? def + 1 : -(def + 1);
    if (present && !inst.slice) {
      inst.slice = create_npc_walkabout(i);
    } else if (!present) {
      if (inst.slice) DeleteSlice(&inst.slice, 0);
      array_free(&inst.zones);
    }
  }
}
