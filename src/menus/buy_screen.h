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
// Puts a short message up for 18 ticks.
void buystuff_show_message(BuyStuffState& state, const std::string& text);
