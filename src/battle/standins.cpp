// Stand-ins for the battle system, until it exists.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_battle.h"
#include "menus/needs_battle.h"

int battle_slot_current_hp(const BattleSlot&) {
  NOT_YET("battle_slot_current_hp");
  return 0;
}

// No battle can be fought: it counts as lost.
bool battle_fight(int32_t) {
  NOT_YET("battle_fight");
  return false;
}
