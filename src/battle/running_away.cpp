// Running away: the hold counter, the "cannot run" enemies, the escape roll
// and the party's walk off the field.
#include "battle/running_away.h"

#include <algorithm>
#include <cstdint>

#include "backends/input_state.h"
#include "battle/battle_menus.h"
#include "battle/later_steps.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "game/game_state.h"

namespace {

// Counts how long the run key or right mouse button is held and turns that into an escape.
// run_away_tick is the entry point of each tick: it updates the mouse hold, lets try_run_away
// count and roll, and moves the party once bat.running is set. bat.run_hold is both the threshold
// counter and the winning range of the roll.
constexpr int32_t kRightButton = 2;
constexpr int kClickDrag = 9;
// Preference bit "!Hold ESC key to run from battle".
constexpr int kPrefNoRunning = 17;

bool in_party(int h) { return gam.hero[size_t(h)].id >= 0; }

void stop_turning(BattleSlots& bslot) {
  for (int h = 0; h < 4; ++h) {
    bslot[size_t(h)].turned = false;
    bslot[size_t(h)].walk = 0;
  }
}

bool running_blocked(const BattleSlots& bslot) {
  for (int i = 4; i < kCombatants; ++i) {
    const BattleSlot& s = bslot[size_t(i)];
    if (s.stat.cur[statHP] > 0 && s.vis && s.blocks_running()) return true;
  }
  return false;
}

}  // namespace

void try_run_away(BattleState& bat, BattleSlots& bslot) {
  const bool held = keyval(ccFlee) > 1 || bat.mouse_hold > 10;
  if (held) {
    if (!preference_bit(kPrefNoRunning)) bat.run_hold += 1;
  } else if (bat.run_hold >= 1 && bat.run_hold <= 3) {
    bat.run_hold = 0;
    stop_turning(bslot);
  }
  // The check sits at exactly 4, the last value before the escape branch, and resets the counter,
  // so a blocked party neither turns nor loses meter.
  if (bat.run_hold == 4 && running_blocked(bslot)) {
    bat.run_hold = 0;
    bat.alert = bat.cannot_run_caption;
    bat.alert_ticks = 10;
  }
  if (bat.run_hold <= 4) return;
  for (int h = 0; h < 4; ++h) {
    BattleSlot& s = bslot[size_t(h)];
    if (s.stat.cur[statHP] > 0) s.turned = true;
    s.walk = 1;
    s.attack = 0;
    s.ready = false;
    s.ready_meter = std::max(0, s.ready_meter - 2 * s.stat.cur[statSpeed]);
  }
  // Releasing the key sets the counter to 0, which leaves the roll below nothing to win with.
  if (!held) {
    bat.run_hold = 0;
    stop_turning(bslot);
  }
  int64_t speed = 0;
  for (int i = 4; i < kCombatants; ++i) speed += bslot[size_t(i)].stat.cur[statSpeed];
  // Enemies slow enough (negative speeds) would leave no room for a roll.
  const int32_t bound = int32_t(std::clamp<int64_t>(400 + speed, 1, INT32_MAX));
  // Longer holding helps and faster enemies hinder. With enemy speeds totalling 100 and a hold of
  // 5, the chance is 5 in 500, or 1%.
  if (random_below(bound) < bat.run_hold) {
    bat.running = 1;
    bat.run_hold = 2;
    for (int h = 0; h < 4; ++h) {
      bslot[size_t(h)].ready_meter = 0;
      bslot[size_t(h)].ready = false;
    }
  }
}

bool run_away_tick(BattleState& bat, BattleSlots& bslot) {
  if (battle_mouse_on()) {
    const MouseInfo& m = *readmousestate();
    // Dragging further than the click limit, or letting go, restarts the mouse hold from 0.
    bat.mouse_hold = (m.buttons & kRightButton) && m.drag_dist <= kClickDrag ? bat.mouse_hold + 1 : 0;
  }
  if (bat.turn.mode == 0 && bat.menu_mode == 0) try_run_away(bat, bslot);
  if (bat.running < 1) return false;
  for (int h = 0; h < 4; ++h) {
    BattleSlot& s = bslot[size_t(h)];
    if (!in_party(h) || s.stat.cur[statHP] <= 0 || !s.vis) continue;
    set_slot_x_velocity(s, 6, 10);
    s.walk = 1;
    s.turned = true;
  }
  // The tick that wins the roll already raises this from 1 to 2, so the run is over on the tenth
  // call counting that one.
  bat.running += 1;
  return bat.running > 10;
}

bool running_away_step(BattleState& bat, BattleSlots& bslot) { return run_away_tick(bat, bslot); }
