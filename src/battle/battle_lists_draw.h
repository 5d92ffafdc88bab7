// Drawing the open spell list or item list of a hero's turn in the fixed
// layout of the older battle screen, or showing the plank form of the item
// list when Tab has swapped it in.
#pragma once
#include <string>
#include <vector>

#include "battle/battle_state.h"

// One caption of a list: where it goes and its palette colours (bg 0 none).
struct BattleListText {
  std::string text;
  int32_t x = 0, y = 0;
  int32_t fg = 0, bg = 0;
};

// The captions of the open list, in drawing order; empty when neither list
// is open (or the plank form is).
std::vector<BattleListText> battle_list_texts(BattleState& bat);
// The height of the old-form item box for the game's inventory size.
int32_t battle_item_box_height();
void draw_battle_spell_and_item_lists(BattleState& bat, BattleSlots& bslot, int page);
void draw_battle_lists_if_turn(BattleState& bat, BattleSlots& bslot, int page);
