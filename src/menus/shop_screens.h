// The shop and inn screens that text boxes open.
#pragma once
#include <cstdint>

// Runs shop number shop.
void shop(int32_t shop);
// The inn at price; true when the party stayed.
bool inn_screen(int32_t price);
void shop_menu(int32_t shop);
