// The party's inventory: up to 600 slots, items stacking up to their stack
// size, each slot with a ready-made caption for the menus.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct InventorySlot;

// The last usable slot from gen(85) (corrected in place, and logged, when
// it is not one less than a multiple of 3 within 2..599).
int last_inv_slot();
void clean_inventory(std::vector<InventorySlot>& slots);
// -1 when all of count fitted, else 0 (what fitted stays in).
int getitem(int32_t item, int32_t count = 1, int quietly = 0);
void deplete_item(int32_t item, int32_t count = 1);
// Takes one from a slot; -1 when that emptied it.
int consume_inventory_slot(int slot);
int32_t count_item(int32_t item);
void update_inventory_caption(int slot);
std::string inventory_item_caption(const InventorySlot& slot);
// The item screen's sort: compacts, sorts by gen(190), plays gen(173) when
// something moved, else gen(174).
void compact_inventory();
void report_no_room_for_item(int32_t item, int32_t count);
// Where the sort's sound goes (menu_sound unless a tool listens).
extern void (*inventory_menu_sound)(int sound);
