// Stand-ins for the battle system, until it exists.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/needs_battle.h"

namespace {

void not_available(const char* name, std::atomic<bool>& said) {
  if (!said.exchange(true)) debugline(std::string(name) + ": not available yet");
}
#define NOT_YET(name)                        \
  do {                                       \
    static std::atomic<bool> said_{false};   \
    not_available(name, said_);              \
  } while (0)

}  // namespace

int battle_slot_current_hp(const BattleSlot&) {
  NOT_YET("battle_slot_current_hp");
  return 0;
}
