// What the party code asks of the battle system (src/battle).
#pragma once
#include <cstdint>

struct AttackData;

// True for the target classes that reach fallen combatants (4, 10, 14, 15,
// 16, and 9 when include_stored is set).
bool attack_target_class_test(const AttackData& attack, bool include_stored);

// Runs one battle against a formation; true when it was won.
bool battle_fight(int32_t formation);
// A formation of random-battle set 1..255 picked by the set's entries, -1 none.
int32_t random_pick_formation(int32_t set);
