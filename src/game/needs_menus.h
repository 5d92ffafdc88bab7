// What the party code asks of the menus (src/menus): the naming screen, the
// inn's price prompt, the cost text of an attack and the refresh of the open
// menus after tags change. menu_sound is in core/needs_menus.h.
#pragma once
#include <cstdint>
#include <string>

// The "Name the Hero" screen for a party slot; true when the name changed.
bool rename_hero_screen(int32_t slot, int32_t mode);
// The inn's price prompt drawn over page; true when the party paid to stay.
bool inn_menu(int32_t price, int32_t page);
// The cost text of an attack for a hero with these FOCUS, MP and level-MP
// values, shown in spell list kind at index.
std::string attack_cost_info(int32_t attack, int32_t focus, int32_t mp, int32_t max_mp,
                             int32_t list_kind, int32_t list_index, int32_t level_mp);
// The open menus re-check which of their items are shown.
void update_menu_items();
