// What the text boxes ask of the battle system (src/battle).
#pragma once
#include <cstdint>

// Fights formation; true when the party won.
bool battle_fight(int32_t formation);
