// The enemies of a battle formation as one short text, for the formation
// testing menu: "Slime*3 Enemy5 BigBat".
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "gamedata/formation_records.h"

// Enemy numbers of the 8 slots; negative = empty.
using FormationEnemies = std::array<int32_t, 8>;
// The enemy's name from the game's enemy records.
std::string formation_enemy_name(int32_t enemy);
std::string describe_formation(const FormationEnemies& enemies,
                               const std::function<std::string(int32_t)>& name_of = formation_enemy_name);
// The same for a loaded formation (its slots' enemy ids).
std::string describe_formation(const Formation& form);
// The same with the names from name_of.
std::string describe_formation_with(const Formation& form, const std::function<std::string(int32_t)>& name_of);
