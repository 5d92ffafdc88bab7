// The least forms of the party on the map: the leader's step with its walls and step events, the camera following the leader,
// and the scripts a map entry starts.
#include <algorithm>
#include <string>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/errors.h"
#include "game/needs_script.h"
#include "game/caterpillar.h"
#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/map_screen.h"
#include "game/walkabouts.h"
#include "gamedata/hero_defs.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/needs_game.h"
#include "gfx/vpages.h"
#include "gfx/frame.h"

namespace {

constexpr int kGenMaxHero = 35;
constexpr int kGenCameraMode = 45;
constexpr int kGenCameraArg = 46;
constexpr int kGenDefaultEachStep = 216;
constexpr int kGenDefaultAfterBattle = 217;
constexpr int kGenDefaultAutorun = 219;
constexpr int kGmapAutorun = 7;
constexpr int kGmapAutorunArg = 8;
constexpr int kGmapAfterBattle = 12;
constexpr int kGmapEachStep = 14;
// Wall bits of the pass map.
constexpr uint8_t kWallNorth = 1, kWallEast = 2, kWallSouth = 4, kWallWest = 8, kHarmTile = 0x40;

int32_t gmap_at(int index) {
  return index >= 0 && static_cast<size_t>(index) < gmap.size() ? gmap[index] : 0;
}

uint8_t pass_at(int tx, int ty) {
  if (tx < 0 || ty < 0 || tx >= passmap.wide || ty >= passmap.high) return 0xFF;
  const size_t i = size_t(ty) * size_t(passmap.wide) + size_t(tx);
  return i < passmap.data.size() ? passmap.data[i] : 0;
}

// Whether a wall stops the leader's step from its tile toward (dx, dy).
bool step_blocked(int dx, int dy) {
  if (gam.walk_through_walls) return false;
  const int tx = cats[0].x / 20, ty = cats[0].y / 20;
  const uint8_t here = pass_at(tx, ty), there = pass_at(tx + dx, ty + dy);
  if (dy < 0) return (here & kWallNorth) || (there & kWallSouth);
  if (dy > 0) return (here & kWallSouth) || (there & kWallNorth);
  if (dx > 0) return (here & kWallEast) || (there & kWallWest);
  return (here & kWallWest) || (there & kWallEast);
}

int sign(int v) { return (v > 0) - (v < 0); }

void step_events() {
  const int tx = cats[0].x / 20, ty = cats[0].y / 20;
  if (pass_at(tx, ty) & kHarmTile) harm_tile_flash = true;
  const int32_t script = trigger_or_default(gmap_at(kGmapEachStep), gen[kGenDefaultEachStep]);
  if (script > 0) {
    trigger_script(script, 3, true, "eachstep", "map " + std::to_string(doors_current_map),
                   mainFibreGroup, 0);
    trigger_script_arg(0, tx, "tile x");
    trigger_script_arg(1, ty, "tile y");
    trigger_script_arg(2, cats[0].dir, "direction");
  }
}

void follow_history() {
  for (size_t i = cats.size() - 1; i > 0; --i) cats[i] = cats[i - 1];
}

}  // namespace

void hero_step(int32_t force) {
  HeroWalker& w = herow[0];
  if (force) {
    step_events();
    return;
  }
  if (w.xgo == 0 && w.ygo == 0) return;
  // xgo counts toward the left, ygo upward.
  const int dx = -sign(w.xgo), dy = -sign(w.ygo);
  if ((std::abs(w.xgo) == 20 || std::abs(w.ygo) == 20) && step_blocked(dx, dy)) {
    w.xgo = w.ygo = 0;
    return;
  }
  const int speed = std::max(w.speed, 1);
  follow_history();
  const int mx = std::min(speed, std::abs(w.xgo)), my = std::min(speed, std::abs(w.ygo));
  cats[0].x += dx * mx;
  cats[0].y += dy * my;
  w.xgo += dx * mx;
  w.ygo += dy * my;
  ++w.frame;
  crop_map_position(cats[0].x, cats[0].y, 20);
  if (w.xgo == 0 && w.ygo == 0) step_events();
}

void update_camera() {
  const int32_t mode = gen[kGenCameraMode];
  if (mode == 0) {
    const int rank = std::clamp(gen[kGenCameraArg], 0, 3);
    if (herow[size_t(rank)].party_slot >= 0 && hero_walkabout_container(herow[size_t(rank)].party_slot)) {
      Frame* page = vpage_frame(dpage);
      const int32_t w = page ? page->w : 320, h = page ? page->h : 200;
      camera_x = herox(rank) + 10 - w / 2;
      camera_y = heroy(rank) + 10 - h / 2;
    }
  }
  limitcamera(camera_x, camera_y);
}

void map_entry_scripts(bool afterbattle) {
  if (afterbattle) {
    const int32_t script = trigger_or_default(gmap_at(kGmapAfterBattle), gen[kGenDefaultAfterBattle]);
    if (script <= 0) return;
    trigger_script(script, 1, false, "afterbattle", "", mainFibreGroup, 0);
    trigger_script_arg(0, gam.last_battle_result ? 1 : 0, "wonbattle");
    return;
  }
  const int32_t script = trigger_or_default(gmap_at(kGmapAutorun), gen[kGenDefaultAutorun]);
  if (script <= 0) return;
  trigger_script(script, 1, true, "map autorun", "map " + std::to_string(doors_current_map),
                 mainFibreGroup, 0);
  trigger_script_arg(0, gmap_at(kGmapAutorunArg), "arg");
}
