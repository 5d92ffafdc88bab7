// Going through a door: the map change it asks for and where the party
// lands.
#include <string>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/needs_game.h"
#include "gfx/fades.h"

namespace {
constexpr int kDoorFadeColour = 47;   // UI colour slot
constexpr int kTilePixels = 20;
}  // namespace

bool usedoor(int door, bool fade) {
  DoorLink link;
  if (!find_doorlink(link, door, -1)) return false;
  // The destination comes from the link lump: a door or map that cannot
  // exist would index past the door table or load no map at all.
  if (link.dest < 0 || link.dest >= kDoorsPerMap || link.dest_map < 0 || link.dest_map > gen[0]) {
    debug("usedoor: door " + std::to_string(door) + " leads to bad door " +
          std::to_string(link.dest) + " on map " + std::to_string(link.dest_map));
    return false;
  }
  keep_vehicle_on_entry = link.dest_map == doors_current_map;
  doors_current_map = link.dest_map;
  DeserializeDoors(game_lump_prefix + ".dox", current_map_doors, link.dest_map);
  const Door& there = current_map_doors[link.dest];
  cats[0].x = there.x * kTilePixels;
  cats[0].y = there.y * kTilePixels;
  if (fade) {
    fadeout_to_master_colour(uilook[kDoorFadeColour], 500);
    queue_fade_in(1, false);
  }
  prepare_map_no_battle();
  random_battle_countdown = random_vary_percent(100, 60);
  return true;
}
