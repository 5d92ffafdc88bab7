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
  int32_t page = -1;       // the view drawn on (-1 none: nothing is drawn)
  int32_t holdpage = -1;   // the screen under the view
};

void old_spells_menu(int32_t slot);
void spells_menu_refresh_hero(SpellsMenuState& state);
void spells_menu_refresh_list(SpellsMenuState& state);
// The use action of the spell grid (focus 1).
void spells_menu_cast(SpellsMenuState& state);
// One tick of keys and mouse in the spell grid (focus 1) and in the list of
// lists (focus 0).
void spells_menu_controls(SpellsMenuState& state);
void spells_menu_list_controls(SpellsMenuState& state);
// The spell cell under the pointer: 0-23, 24 the cancel row, -1 none.
int32_t spells_menu_cell_at_mouse();
// Draws the screen on state.page.
void spells_menu_paint(SpellsMenuState& state);
bool can_cast_from_spells_menu(const AttackData& attack, int32_t slot, int32_t list_type, int32_t level);
void pay_spells_menu_cost(const AttackData& attack, int32_t slot, int32_t list_type, int32_t level);
std::string spell_cost_text(const AttackData& attack, int32_t slot, int32_t list_type, int32_t level);
std::string attack_cost_text(const AttackData& attack, int32_t focus, int32_t mp, int32_t max_mp,
                             int32_t list_type, int32_t level, int32_t level_mp);
