// What the core asks of the battle system (src/battle).
#pragma once

struct BattleSlot;   // one combatant record of a battle; slots 0..3 are the heroes

// The current HP of a combatant, the field that tells whether a hero slot of
// a battle is present.
int battle_slot_current_hp(const BattleSlot& slot);
