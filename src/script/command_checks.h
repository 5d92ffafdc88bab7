// The argument checks that the built-in commands share. Each returns true
// when the argument is acceptable; otherwise it reports, with the running
// command's name in front, and returns false. Message texts are built only
// after a test fails.
#pragma once
#include <cstdint>

bool valid_attack_id(int32_t value);   // callers pass the attack id plus 1
bool valid_enemy_id(int32_t value);
bool valid_formation_id(int32_t value);
bool valid_formation_slot(int32_t formation, int32_t slot);
bool valid_hero_id(int32_t value);
bool valid_item_id(int32_t value);
bool valid_item_slot(int32_t value);
bool valid_plotstring(int32_t value, int level);
bool valid_save_slot(int32_t value);
bool valid_filled_hero_slot(int32_t slot, int32_t max, int level);
// The open-menu index and item index of a live menu item handle (level 5).
bool menu_item_ptr_from_handle(int32_t handle, int32_t& menu, int32_t& item);

