// Loading a game sprite into a new Sprite slice under the script layer, and
// giving an existing Sprite slice another picture.
#pragma once
#include <cstdint>

// The new slice's handle, 0 when the record is out of range ("spriteset
// number", level 5) or there is no script layer.
int32_t load_sprite_slice(int32_t sprite_type, int32_t record, int32_t palette);
void replace_sprite(int32_t handle, int32_t sprite_type, int32_t record, int32_t palette);
