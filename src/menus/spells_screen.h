// The spells screen outside battle: a hero's spell lists, the spells of the
// chosen list with their costs, and casting through the party picker.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct AttackData;

struct SpellListEntryRow {
  std::string caption;
  int32_t list = -1;
  int32_t type = -1;
};
struct SpellRow {
  int32_t attack = -1;
  std::string name, description, cost;
  bool can_cast = false;
  int32_t target_setting = 0;
  int32_t target_stat = 0;
};

struct SpellsMenuState {
  int32_t hero = 0;
  int32_t list_cursor = 0;
  int32_t list_count = 0;
  std::array<SpellListEntryRow, 5> lists;
  std::array<SpellRow, 25> spells;
  int32_t quit = 0;
  int32_t spell_cursor = 0;
  int32_t focus = 0;
  int32_t use_again = 0;
  bool flash = false;
  std::string cancel_caption;
  std::string no_spells_caption;
};

void old_spells_menu(int32_t slot);
void spells_menu_refresh_hero(SpellsMenuState& state);
void spells_menu_refresh_list(SpellsMenuState& state);
// The use action of the spell grid (focus 1).
void spells_menu_cast(SpellsMenuState& state);
bool can_cast_from_spells_menu(const AttackData& attack, int32_t slot, int32_t list_type, int32_t level);
void pay_spells_menu_cost(const AttackData& attack, int32_t slot, int32_t list_type, int32_t level);
std::string spell_cost_text(const AttackData& attack, int32_t slot, int32_t list_type, int32_t level);
std::string attack_cost_text(const AttackData& attack, int32_t focus, int32_t mp, int32_t max_mp,
                             int32_t list_type, int32_t level, int32_t level_mp);
