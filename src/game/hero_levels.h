// Levels and experience: the stat curve, the geometric experience curve,
// awarding experience, what a level change does and spells learnt by level
// or from items. Rounding is to nearest, ties to even.
#pragma once
#include <cstdint>

struct HeroDef;
struct HeroState;

// A stat at level L between its value a at level 0 and b at level 99.
int32_t atlevel_curve(int32_t level, int32_t a, int32_t b);
int32_t hero_stat_at_level(const HeroDef& hero, int stat, int32_t level);
// Experience that completes level L - 1; capped at 1000000.
int32_t exp_for_level(int32_t level, double exp_mult);
// Experience from level 0 to level L (saturating).
int32_t total_exp_to_level(int32_t level, double exp_mult);
int32_t hero_total_exp(int slot);
// The lower of the level cap gen(87) and the highest level gen(191).
int32_t current_max_level();
// -1 when the hero could take experience, else 0. Levels gained go to lev_gain.
int give_hero_exp(int slot, int32_t amount);
void update_hero_after_levelup(int slot, int forget_spells = 0);
void learn_spells_for_level(int slot, int forget_spells = 0);
void set_hero_total_exp(int slot, int32_t total, int forget_spells = 0);
// Shares an award over the party; the per-hero amount, or 0 when nobody took any.
int32_t distribute_party_experience(int32_t amount);
// -1 when the item (teaching attack + 1 = attack1) taught a spell.
int trylearn(int slot, int32_t attack1);
void reset_level_mp(HeroState& hero);
int32_t default_level_mp(const HeroState& hero, int spell_level);
