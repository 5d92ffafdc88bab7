// Rewards and the victory display.
#pragma once
#include "battle/battle_state.h"

void init_victory_state(VictoryState& vic);
// One enemy's gold, experience and item drop into bat.rew.
void collect_enemy_rewards(BattleState& bat, BattleSlot& slot);
void battle_victory(BattleState& bat, BattleSlots& bslot);
// One tick of the display (vic.state above 0); page below 0 draws nothing.
void victory_display(BattleState& bat, BattleSlots& bslot, int page);
bool victory_advance(BattleState& bat);
// Whether item id names an item of the game (an id past gen(82) is logged and
// counts as none).
bool valid_battle_item(int32_t id, const char* where);
