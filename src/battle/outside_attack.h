// Attacks used on the party outside battle: the same attack definitions and
// the same hit-and-damage routine as in battle, run on stand-in combatant
// records and written back to the heroes so the change lasts.
#pragma once
#include <cstdint>

// Applies attack to the hero in party slot target, or with whole_party to
// every usable hero of the active slots 0-3. attacker is a party slot, or -1
// for the party as a whole (an item used without a user). refused becomes -1
// when a cure was refused as wasted. True when applied to anyone.
bool outside_battle_attack(int attack, int target, int attacker, bool whole_party, int& refused);
// One application on one hero, the harm divided among target_count targets.
// False when refused (refused is then -1).
bool apply_outside_battle_attack(int attacker, int target, int attack, int target_count, int& refused);
