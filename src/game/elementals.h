// A hero's elemental damage multipliers combined with its equipment's, and
// the small attack queries of menus outside battle.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// calc_hero_elementals is declared in gamedata/needs_game.h.
float combine_elementals(const std::vector<float>& values, int method);
float blend_elementals(const std::vector<float>& values);
// -1 when the attack (-1: none) may be used on the hero in slot by user
// (-1: nobody in particular), else 0.
int check_usable_attack(int user, int slot, int attack);
int check_usable_attack_checked(int user, int slot, int attack);
// -1 when one of the hero's battle spell lists uses level MP.
int hero_uses_lmp(int slot);
std::string hero_attack_cost_text(int attack, int slot, int list_kind, int list_index);
int32_t floor_percent_reduction(int32_t value, int32_t percent);
