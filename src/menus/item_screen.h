// The inventory screen: every inventory slot as a plank, exit, sort and
// trash buttons, picking up and swapping items, using and discarding them.
#pragma once
#include <cstdint>

#include "core/needs_menus.h"

struct Slice;

struct ItemScreenState : PlankMenuState {
  int32_t refresh = 0;       // -1: rebuild the planks at the end of the tick
  int32_t result = 0;        // text box to show after the screen (0 none)
  Slice* held = nullptr;     // picked up for a swap or a discard
  Slice* prev_cursor = nullptr;
  int32_t quit = 0;
  int32_t keep_cursor = 0;   // -1: the next rebuild keeps the cursor's place
  int32_t use_again = 0;     // -1: the next tick uses the cursor item again
};

// The text box number to show afterwards (0 none).
int32_t item_screen();

bool is_item_plank(Slice* slice);
void update_item_plank(Slice* plank, ItemScreenState& state);
void item_screen_refresh(ItemScreenState& state);
void item_screen_use_action(ItemScreenState& state);
void item_screen_usable_item_action(ItemScreenState& state);
void item_screen_mouse_controls(ItemScreenState& state);
void refresh_inventory_description_box_sizing(Slice* root);

bool item_droppable(int32_t item);
// Bit 1: usable from the battle item menu; bit 2: usable outside battle.
int item_is_usable(int32_t item);
// -1 when the item of the inventory slot was used; result gets a text box
// it asked for, consumed is set when the use emptied the slot.
int use_item_in_slot(int32_t slot, int32_t& result, bool& consumed);

// The slice collection a party screen is built from: the game's own of the
// kind ("slicetree_<kind>_0.reld" in its working folder) when it has one,
// else the built-in one. Null when the game's file does not load.
Slice* load_screen_collection(int kind);
