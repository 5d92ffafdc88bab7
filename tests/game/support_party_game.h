// A small game for the party tests: four heroes and eight items with known
// curves, tags, equipment and elemental multipliers, written as a game
// folder. Its numbers are listed here so that tests can compute what the
// party code must give.
#pragma once
#include <array>
#include <string>

namespace party_game {

constexpr int kHeroes = 4;
constexpr int kElements = 5;
// Hero h: stat i runs from zero[h][i] at level 0 to top[h][i] at level 99.
extern const std::array<std::array<int, 12>, kHeroes> zero;
extern const std::array<std::array<int, 12>, kHeroes> top;
extern const std::array<double, kHeroes> exp_mult;
extern const std::array<int, kHeroes> default_level;   // -1: none
extern const std::array<std::array<float, kElements>, kHeroes> elementals;
// Items: 0 Stick (hero 0's default weapon), 1 Potion, 2 Sword, 3 Shield,
// 4 Amulet, 5 Gem, 6 Herb (stack 4), 7 Broadsword.
extern const std::array<std::string, 8> item_name;
extern const std::array<std::array<float, kElements>, 8> item_elementals;
extern const std::array<std::array<int, 12>, 8> item_bonus;

// Writes the game folder; false when it could not be written.
bool write(const std::string& dir);

}  // namespace party_game
