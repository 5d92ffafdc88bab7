// What a shop offers: the stock values that buying and selling share, which
// wares are listed and whether the party can buy or hire them now, and what
// a purchase does. The screens are in buy_screen.cpp and sell_screen.cpp.
#pragma once
#include <cstdint>
#include <string>

namespace Reload {
struct Node;
}

// Brings the stock value of (shop, stock index) in line with a ware of kind
// (1 hero, 0 item), id and defined stock (-1 unlimited) and returns it:
// 0 unset, -1 unlimited, n >= 1 meaning n - 1 left. A shop or index
// outside the tables is logged and reads as sold out (1).
int32_t shop_stock_sync(int32_t shop, int32_t stock_index, int32_t kind, int32_t id, int32_t stock);
int32_t shop_stock_of_node(int32_t shop, Reload::Node* slot_node);
// The stock value cell, null outside the tables.
int32_t* shop_stock_value(int32_t shop, int32_t stock_index);

// -1 when shop offers nothing of kind (0 items, 1 heroes).
bool is_shop_empty(int32_t shop, int32_t kind);
// The listed wares of kind in a stuff document (is_shop_empty's count).
int count_shop_stuff(Reload::Node* stuff_list, int32_t shop, int32_t kind);
bool buystuff_can_show(Reload::Node* slot_node, int32_t shop);

// The amount in the game's money format.
std::string price_string(int64_t amount);
// -1 when count of item fit into the inventory.
int room_for_items(int32_t item, int32_t count);
// Money changes are summed wide and kept within 0..2,000,000,000.
void add_money(int64_t amount);
