// Small routines that built-in commands share.
#pragma once
#include <cstdint>
#include <span>

struct TileAnimState;

// set_preference_bit is declared with the core's needs (the upgrader sets
// option bits too).
#include "core/needs_script.h"

// An animated tile number (160 and up) as the tileset tile it shows now.
int32_t animated_tile_now(int32_t tile, std::span<const TileAnimState, 2> animations);
// The menus ask before passing two special item actions to the display.
int32_t platform_capability();
