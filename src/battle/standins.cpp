// Stand-ins for the parts of battles and of the attacks outside battle that
// are not built yet.
#include <string>

#include "battle/battle_loop.h"
#include "battle/later_steps.h"
#include "core/debuglog.h"
#include "core/needs_battle.h"
#include "core/standin.h"
#include "game/hero_stats.h"
#include "script/needs_battle.h"

int battle_slot_current_hp(const BattleSlot& slot) { return slot.stat.cur[statHP]; }

// ---- Later battle steps: heroes choose nothing yet -----------------------------
bool run_hero_auto_battle(BattleState& bat, BattleSlots& bslot, int slot) {
  pass_turn(bat, bslot, slot);
  return false;
}
bool run_battle_menus(BattleState& bat, BattleSlots& bslot, int slot) {
  pass_turn(bat, bslot, slot);
  return false;
}
bool running_away_step(BattleState&, BattleSlots&) { return false; }
void battle_debug_keys(BattleState&, BattleSlots&) {}
void hero_targeting_step(BattleState& bat, BattleSlots&) { bat.targ.mode = 0; }

void draw_battle_lists(BattleState&, BattleSlots&, int) {}

// ---- The game-world commands (script/needs_battle.h) ---------------------------------
BattleRewards last_battle_rewards;
