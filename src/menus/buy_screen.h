// The buy and hire screen of a shop.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_menus.h"
#include "menus/menu_def.h"

namespace Reload {
struct Node;
}
struct Slice;

struct BuyStuffState {
  int32_t shop = 0;
  int32_t mode = 0;   // 0 items, 1 heroes
  Reload::Node* stuff_root = nullptr;
  Reload::Node* current_ware = nullptr;
  int32_t current_slot = 0;
  Slice* root = nullptr;
  Slice* gold_text = nullptr;
  Slice* info_sl = nullptr;
  Slice* hero_row = nullptr;
  Slice* hero_boxes[4] = {};
  Slice* hero_sprites[4] = {};   // extra 0 is -1 while that hero can equip the ware
  Slice* pointer_text = nullptr;
  Slice* ware_box = nullptr;
  Slice* ware_sprite = nullptr;
  Slice* portrait_box = nullptr;
  Slice* portrait_sprite = nullptr;
  int32_t anim_toggle = 0;
  int32_t anim_frame = 0;
  Slice* price_box = nullptr;
  Slice* price_text = nullptr;
  Slice* message_box = nullptr;
  Slice* message_text = nullptr;
  int32_t message_ticks = 0;
  MenuDef info_menu;
  MenuState info_state;
  int32_t preview_hero = -1;
};

void buystuff(int32_t shop, int32_t mode);
bool buystuff_can_buy(Reload::Node* ware, BuyStuffState& state, bool show);
void buystuff_do_purchase(BuyStuffState& state, Reload::Node* ware, int32_t slot);
void buystuff_refresh_menu(BuyStuffState& state, MenuDef& list, MenuState& list_state);
void buystuff_make_slices(BuyStuffState& state);
void buystuff_update_info(BuyStuffState& state, Reload::Node* ware);
void buystuff_nothing_for_sale(BuyStuffState& state);
// Per tick: left and right (and a click on a hero box) choose the hero the
// item is compared with; true when it changed.
bool buystuff_choose_preview_hero(BuyStuffState& state, Reload::Node* ware);
// How many of the active heroes' equipment slots hold item.
int count_equipped_item(int32_t item);
// What the hero in party slot wears in the first slot item fits; -1 none.
int32_t equipped_in_same_slot(int32_t item, int32_t slot);
// The hero sprites' frames, stepped every second tick.
extern const int32_t buystuff_frames[16];
// Puts a short message up for 18 ticks.
void buystuff_show_message(BuyStuffState& state, const std::string& text);
