// The shop and inn screens that text boxes open.
#pragma once
#include <cstdint>
#include <span>

// Runs shop number shop.
void shop(int32_t shop);
// The inn at price; true when the party stayed.
bool inn_screen(int32_t price);
void shop_menu(int32_t shop);

struct MenuDef;
// The shop's entries (and "Exit" after them) into menu, its 20-word record
// into rec; the number of entries before "Exit".
int build_shop_menu(int32_t shop, MenuDef& menu, std::span<int32_t> rec);
