// Mouse controls of the game world: text-box clicks, clicking on the leader
// and click-to-walk.
#include "backends/map_mouse.h"

#include "backends/keyqueries.h"
#include "backends/map_mouse_state.h"
#include "backends/needs_game.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_game.h"
#include "core/os.h"

namespace map_mouse_state {

// The entries are matched to the fields of MapMouseServices by position alone, so both lists must
// keep the same order.
const MapMouseServices kMapWorld = {
    heropos,
    map_top_offset,
    npc_at_pixel,
    check_npc_reachable,
    use_npc,
    current_map_number,
    set_hero_facing,
    leader_walkabout_contains,
    textbox_choices_flag,
    textbox_choice_box_accepts,
    leader_path_field,
    pathing_state_word,
};

}  // namespace map_mouse_state

using map_mouse_state::kMapWorld;

namespace {

constexpr int kTile = 20;
constexpr int32_t kLeftButton = 1;

// Rounds down where C++ division rounds toward zero, for a positive divisor: -5 / 20 gives -1
// rather than 0, and -20 / 20 stays -1. Otherwise points just above or left of the map would count
// as tile 0.
int32_t floor_div(int32_t value, int32_t divisor) {
  int32_t q = value / divisor;
  return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

bool left_released() { return readmousestate()->release & kLeftButton; }

}  // namespace

MapMouseServices map_mouse_services = kMapWorld;

bool textbox_advance_key() {
  bool clicking = get_general_reld_bool("/mouse/click_textboxes") ||
                  (running_on_mobile() && get_general_reld_bool("/mobile_options/touch_textboxes/enabled"));
  if (clicking && left_released()) {
    // Any value but -1 means no choice box is open, so a release anywhere advances. With one open,
    // a release outside it falls through to the key test.
    if (map_mouse_services.textbox_choices_flag() != -1) return true;
    MouseInfo* mouse = readmousestate();
    if (map_mouse_services.textbox_choice_box_accepts({mouse->x, mouse->y})) return true;
  }
  return game_use_key();
}

bool use_key_or_leader_click() {
  // Tested first, so the bit blocks the key as well as the click.
  if (gen[44] & (1 << 13)) return false;
  if (game_use_key()) return true;
  if (!get_general_reld_bool("/mouse/move_hero") || !left_released()) return false;
  MouseInfo* mouse = readmousestate();
  XYPair p{mouse->x + camera_x, mouse->y + camera_y};
  wrap_xy_to_map(p, kTile);
  p.y -= map_mouse_services.map_top_offset();
  // The first hero under the pointer decides. Rank 0 is tested first, so the leader wins where
  // heroes overlap, while a click on another hero alone gives false. A hero at x 40 covers 40 to
  // 59.
  for (int rank = 0; rank < 4; ++rank) {
    XYPair hero = map_mouse_services.heropos(rank);
    if (p.x >= hero.x && p.x < hero.x + kTile && p.y >= hero.y && p.y < hero.y + kTile)
      return rank == 0;
  }
  return false;
}

void mouse_click_on_map() {
  const MapMouseServices& world = map_mouse_services;
  MouseInfo* mouse = readmousestate();
  XYPair p{mouse->x + camera_x, mouse->y + camera_y};
  wrap_xy_to_map(p, kTile);
  const int npc = world.npc_at_pixel(p);
  // The NPC lookup takes the pixel with the map's top offset still in it; only the tile has it
  // removed. With an offset of 20, pixel (45, 70) is tile (2, 2).
  const XYPair tile{floor_div(p.x, kTile), floor_div(p.y - world.map_top_offset(), kTile)};

  bool used_at_once = false;
  int mode = 0;
  if (npc >= 0) {
    if (world.check_npc_reachable(npc, 0)) {
      world.use_npc(npc, 0);
      // From here mode 1 stands for walking to an NPC and 2 for walking to a tile. It stays 0 when
      // the NPC was used at once or the drag began on the leader.
      used_at_once = true;
    } else if (!((mouse->dragging & kLeftButton) &&
                 world.leader_walkabout_contains({mouse->clickstart_x, mouse->clickstart_y}))) {
      mode = 1;
    }
  } else {
    XYPair hero = world.heropos(0);
    XYPair leader_tile{floor_div(hero.x, kTile), floor_div(hero.y, kTile)};
    // For a tile directly beside the leader, the leader turns to it at once, before any step is
    // taken.
    if (xypair_manhattan_distance(leader_tile, tile) == 1) {
      int dir = xypair_direction_to(leader_tile, tile, -1);
      if (dir >= 0) world.set_hero_facing(0, dir);
    }
    mode = 2;
  }
  // A drag that began on the leader sets no target.
  if (!used_at_once && mode == 0) return;

  // An NPC used at once leaves the old target in fields 0 to 3, yet the fields below are still
  // written.
  if (!used_at_once) {
    world.leader_path_field(0) = mode;
    world.leader_path_field(1) = tile.x;
    world.leader_path_field(2) = tile.y;
    world.leader_path_field(3) = npc;
  }
  world.leader_path_field(4) = world.current_map_number();
  world.leader_path_field(5) = 10;
  if (mode == 1) world.leader_path_field(6) = -1;
  world.leader_path_field(7) = -1;
  world.pathing_state_word() = 0;
}
