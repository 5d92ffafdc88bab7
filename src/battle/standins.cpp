// Stand-ins for the battle system, until it exists.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_battle.h"

int battle_slot_current_hp(const BattleSlot&) {
  NOT_YET("battle_slot_current_hp");
  return 0;
}
