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

void update_battle_ui(BattleState&, BattleSlots&) {}

void draw_battle_overlays(BattleState&, BattleSlots&, int) {}

void dump_battle_slots(BattleState&, BattleSlots&, Formation&) { NOT_YET("dump_battle_slots"); }

// ---- The game-world commands (script/needs_battle.h) ---------------------------------
BattleRewards last_battle_rewards;
std::string battle_statnames(int32_t stat) {
  NOT_YET("battle_statnames");
  return stat >= 0 && stat < 12 ? StatCodeName(stat) : "";
}
