// The equip screen: a hero's weapon and four armour slots, the items that
// fit each, and the stat changes an item would make.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_menus.h"

struct EquipScreenState {
  int32_t mode = 0;        // 0 choosing a slot, 1 choosing an item
  int32_t quit = 0;
  int32_t allow_switch = 0;
  std::array<std::string, 7> captions;
  int32_t hero = 0;
  int32_t slot_cursor = 0;
  MenuState item_list;
  std::string unequip_caption;
  std::string nothing_caption;
  std::array<std::vector<int32_t>, 5> candidates;   // inventory slots
  std::array<int32_t, 12> deltas{};
  std::array<int32_t, 12> totals{};
  std::string description;
};

void equip_screen(int32_t slot, bool allow_switch);
void equip_screen_refresh(EquipScreenState& state);
void equip_stat_preview(EquipScreenState& state);
std::string equip_row_caption(EquipScreenState& state, int32_t row);
std::string equip_row_description(EquipScreenState& state);
std::string equip_slot_description(EquipScreenState& state);
// What use does on the slot cursor's row (mode 0) and on the item cursor's
// row (mode 1).
void equip_use_slot_row(EquipScreenState& state);
void equip_use_item_row(EquipScreenState& state);
// One tick of keys and mouse in the slot list and in the item list.
void equip_slot_list_controls(EquipScreenState& state);
void equip_item_list_controls(EquipScreenState& state);
// The bonus text of a stat row in the item mode ("+5", "-2" or "").
std::string equip_delta_text(int32_t delta);
// Whether the hero's definition hides stat.
bool hero_stat_hidden_for(int32_t slot, int32_t stat);
