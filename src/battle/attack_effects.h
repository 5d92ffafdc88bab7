// Small routines around an attack's application: its conditional tags, the
// battle caption.
#pragma once
#include <cstdint>
#include <string>

#include "battle/battle_state.h"
#include "gamedata/attack_records.h"

// Trigger codes of the conditional tags.
enum AttackTagTrigger {
  tagOnApply = 1, tagOnHit = 2, tagOnMissOrFail = 3, tagOnKill = 4, tagOnNoTarget = 5
};
void attack_set_tags(const AttackData& attack, int trigger);
// Loads the attack and fires its "no valid target" tags.
void attack_set_tags_by_id(int attack_id);
// The caption text with its ${...} codes expanded, shown for ticks (delay
// included) after delay ticks.
void setbatcap(BattleState& bat, const std::string& text, int32_t ticks, int32_t delay);
