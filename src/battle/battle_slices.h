// The battle scene's slices: root, the clipping scene, the backdrop and the
// sorted combatant layer; each tick the combatants' sprites follow their
// slots.
#pragma once
#include "battle/battle_state.h"

void create_battle_slices(BattleState& bat);
void update_combatant_sprites(BattleState& bat, BattleSlots& bslot);
