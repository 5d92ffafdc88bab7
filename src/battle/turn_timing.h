// Turn timing: active time (ready meters) and turn-based (speed order).
#pragma once
#include <cstdint>

#include "battle/battle_state.h"
#include "gamedata/formation_records.h"

// All functions work on battle state passed by reference; the formation is writable in the two
// stepping functions, ready_meters_tick and start_new_round, but const in reset_round_turns and
// set_turn_order, and pick_next_hero_turn does not take it.
void active_time_step(BattleState& bat, BattleSlots& bslot, Formation& form);
void turn_based_step(BattleState& bat, BattleSlots& bslot, Formation& form);
void pick_next_hero_turn(BattleState& bat, BattleSlots& bslot);
void ready_meters_tick(BattleState& bat, BattleSlots& bslot, Formation& form);
void start_new_round(BattleState& bat, BattleSlots& bslot, Formation& form);
void reset_round_turns(BattleSlots& bslot, const Formation& form);
void set_turn_order(BattleSlots& bslot, const Formation& form);
void harm_by_register(int32_t amount, int slot, BattleSlots& bslot, int32_t colour);
