// Stand-ins for the battle system, until it exists.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_battle.h"
#include "menus/needs_battle.h"
#include "game/needs_battle.h"
#include "game/hero_stats.h"
#include "script/needs_battle.h"
#include "gamedata/attack_records.h"

int battle_slot_current_hp(const BattleSlot&) {
  NOT_YET("battle_slot_current_hp");
  return 0;
}

// No battle can be fought: it counts as lost.
bool battle_fight(int32_t) {
  NOT_YET("battle_fight");
  return false;
}

// ---- What the party code asks of battles (game/needs_battle.h) ----------------------
// The classes that reach fallen combatants are fixed; the stored targets of a
// battle do not exist outside one.
bool attack_target_class_test(const AttackData& attack, bool include_stored) {
  const int32_t t = attack.value(3);
  return t == 4 || t == 10 || t == 14 || t == 15 || t == 16 || (include_stored && t == 9);
}

// ---- The game-world commands (script/needs_battle.h): no battle has been fought ----
BattleRewards last_battle_rewards;
std::string battle_statnames(int32_t stat) {
  NOT_YET("battle_statnames");
  return stat >= 0 && stat < 12 ? StatCodeName(stat) : "";
}
int32_t outside_battle_attack(int32_t, int32_t, int32_t) {
  NOT_YET("outside_battle_attack");
  return 0;
}

// ---- Random battles of the map (game/needs_battle.h) --------------------------------
// No formation can be picked before battles exist.
int32_t random_pick_formation(int32_t) {
  NOT_YET("random_pick_formation");
  return -1;
}
