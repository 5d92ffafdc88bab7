// What is drawn over the battle screen last: a script timer's text, and the
// author's read-outs (the stat overlay and the attack queue).
#include "battle/battle_overlays.h"

#include <cmath>
#include <string>

#include "battle/attack_queue.h"
#include "battle/battle_ui.h"
#include "battle/later_steps.h"
#include "battle/needs_debug.h"
#include "core/bitarray.h"
#include "core/needs_script.h"   // plotstrings
#include "gamedata/attack_records.h"
#include "gfx/colormatch.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "script/script_timers.h"

// Draws text and lines over the finished battle picture. draw_battle_overlays is the entry point
// and fixes the order: timer text, tag debugger, then at most one of the two debug views picked by
// bat.debug_view, then the CPU usage. The row functions only build strings, so their output can be
// had without drawing. The stat view takes the formation from the pointer below, which may be
// null.
const Formation* battle_ui_formation = nullptr;

namespace {

constexpr int kPrefNoBattleTimers = 38;
constexpr int32_t kTimerInBattle = 2;
constexpr int kUIText = 13, kUISelected = 3, kUISelectedDisabled = 5;
// Relative-coordinate codes: the object's end edge at the page's end edge.
constexpr int32_t kRelEnd = 8 * 10100000;

std::string flag(bool b) { return b ? "-1" : "0"; }

}  // namespace

// Shows one timer at most: the first that has a speed, a string and the in-battle flag ends the
// search. Its string number is one-based, so 1 reads plotstrings[0]; a number past the end draws
// nothing, and no later timer is tried.
void draw_battle_timer(int page) {
  if (preference_bit(kPrefNoBattleTimers)) return;
  for (const ScriptTimer& t : timers) {
    if (t.speed <= 0 || t.string <= 0 || (t.flags & kTimerInBattle) == 0) continue;
    if (size_t(t.string - 1) < plotstrings.size())
      edgeprint(plotstrings[size_t(t.string - 1)].text, kRelEnd - 10, kRelEnd - 5, uilook[kUIText], page);
    return;
  }
}

std::string stat_overlay_row(const BattleState& bat, const BattleSlots& bslot, const Formation* form, int i) {
  const BattleSlot& s = bslot[size_t(i)];
  std::string row = "hp" + std::to_string(s.stat.cur[statHP]) + " tm" + std::to_string(bat.targ.mask[size_t(i)]) +
                    " sr" + (register_active(s, statStun) ? "-1" : "0") + " dz" + std::to_string(s.dissolve) +
                    " a" + std::to_string(s.attack) + " r" + flag(s.ready) + " v" + flag(s.vis) + " h" +
                    flag(s.airborne);
  // Enemy slots begin at 4 while formation slots begin at 0, so slot 5 shows the id of formation
  // slot 1. Without a formation the row shows -1.
  if (is_enemy_slot(i)) row += " fm" + std::to_string(form ? form->slots[size_t(i - 4)].id : -1);
  return row;
}

void draw_battle_stat_overlay(BattleState& bat, BattleSlots& bslot, const Formation* form, int page) {
  edgeprint(std::to_string(bat.targ.mode) + " " + std::to_string(bat.hero_turn) + " " + std::to_string(bat.atk.id),
            10, 70, uilook[kUIText], page);
  for (int i = 0; i < kCombatants; ++i) {
    const int y = 80 + 10 * i;
    const int colour = uilook[is_hero_slot(i) ? kUISelected : kUISelectedDisabled];
    // Ten meter points make one pixel: 500 gives a bar of 50, and 4 rounds to 0 and draws none.
    // The bar is drawn before the row's text, which stays readable on top.
    const int bar = int(std::nearbyint(bslot[size_t(i)].ready_meter / 10.0));
    if (bar > 0) rectangle_page(0, y, bar, 4, colour, page);
    edgeprint(stat_overlay_row(bat, bslot, form, i), 10, y, colour, page);
  }
}

std::string attack_queue_row(const AttackQueueEntry& e, const BattleSlots& bslot) {
  if (!e.used) return "-";
  // An attacker out of range keeps its number in the row but gets no name, since the name would be
  // read from outside bslot.
  const bool valid_attacker = e.attacker >= 0 && e.attacker < kCombatants;
  AttackData attack;
  load_attack_data(attack, e.attack);
  std::string row = std::to_string(e.turn_delay) + "/" + std::to_string(e.delay) + " " +
                    (valid_attacker ? bslot[size_t(e.attacker)].name : std::string()) + ":" +
                    std::to_string(e.attacker) + " " + attack.name + ":" + std::to_string(e.attack) + " ";
  for (int32_t t : e.targets)
    if (t != -1) row += std::string(1, char(24)) + std::to_string(t);
  row += " ";
  row += e.blocking ? "B" : "N";
  if (e.dont_retarget) row += "d";
  return row;
}

void draw_attack_queue(BattleSlots& bslot, int page) {
  for (const AttackQueueEntry& e : attack_queue) {
    if (!e.used || e.attacker < 0 || e.attacker >= kCombatants) continue;
    // Each attacker gets its own shade: hero slot 1 gives 20, 255, 20, a green, and enemy slot 4
    // gives 255, 80, 80, a red.
    const int h = e.attacker * 20;
    const int colour = is_hero_slot(e.attacker) ? nearest_master_color(h, 255, h) : nearest_master_color(255, h, h);
    const XYPair from = slot_centre(bslot[size_t(e.attacker)]);
    for (int32_t t : e.targets) {
      if (t < 0 || t >= kCombatants) continue;
      const XYPair to = slot_centre(bslot[size_t(t)]);
      drawline_page(from.x, from.y, to.x, to.y, colour, page);
    }
  }
  // Free entries are listed too, so a row's height tells its queue position: entry 3 is at y 30.
  // The rows come after the lines and cover them.
  for (size_t i = 0; i < attack_queue.size(); ++i)
    edgeprint(attack_queue_row(attack_queue[i], bslot), 0, int(10 * i), uilook[kUIText], page);
}

void draw_battle_overlays(BattleState& bat, BattleSlots& bslot, int page) {
  draw_battle_timer(page);
  battle_tag_debugger(page);
  if (bat.debug_view == 1) draw_battle_stat_overlay(bat, bslot, battle_ui_formation, page);
  else if (bat.debug_view == 2) draw_attack_queue(bslot, page);
  draw_cpu_usage_overlay(page, bat.root);
}
