// What the text boxes ask of the battle system (src/battle).
#pragma once
#include <cstdint>

// Fights formation; true when the party won.
bool battle_fight(int32_t formation);

// Applies attack outside battle to the hero in target (or with whole_party
// to every usable active hero), used by attacker (-1 the party); refused is
// -1 when a cure was refused as wasted. True when applied to anyone.
bool outside_battle_attack(int attack, int target, int attacker, bool whole_party, int& refused);
