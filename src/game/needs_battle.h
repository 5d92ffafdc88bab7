// What the party code asks of the battle system (src/battle).
#pragma once
#include <cstdint>

struct AttackData;

// True for the target classes that reach fallen combatants (4, 10, 14, 15,
// 16, and 9 when include_stored is set).
bool attack_target_class_test(const AttackData& attack, bool include_stored);
