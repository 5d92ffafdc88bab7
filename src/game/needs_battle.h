// What the party code asks of the battle system (src/battle).
#pragma once
#include <cstdint>

struct AttackData;

// True for the target classes that reach fallen combatants (4, 10, 14, 15,
// 16, and 9 when include_stored is set).
bool attack_target_class_test(const AttackData& attack, bool include_stored);

// Fights formation (the main loop's battle request); true when the party won.
bool battle_fight(int32_t formation);
// A formation of random-battle formation set `set` (1-255), walking on from
// the last pick; -1 when the set has none.
int random_pick_formation(int set);
// The formation fought last (-1 none); scripts read it, each title pass
// forgets it.
extern int32_t last_formation;
