// The battle scene's slices: root, the clipping scene, the backdrop and the
// sorted combatant layer; each tick the combatants' sprites follow their
// slots.
#pragma once
#include "battle/battle_state.h"

void create_battle_slices(BattleState& bat);
void update_combatant_sprites(BattleState& bat, BattleSlots& bslot);
// A slot's slices made anew in the combatant layer: a container holding the
// slot's sprite (the given sprite type, record and palette), sized to it.
void new_slot_slices(BattleSlot& s, BattleState& bat, int spritetype, int record, int pal);
