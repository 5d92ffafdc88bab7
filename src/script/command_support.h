// Small routines that built-in commands share.
#pragma once
#include <cstdint>
#include <span>

struct TileAnimState;

// set_preference_bit is declared with the core's needs (the upgrader sets
// option bits too).
#include "core/needs_script.h"

// A box (1 or more) becomes the text-box request that the main loop shows
// on its next tick; with general option bit 34 it is shown at once and the
// request cleared, so that the script already sees it as the current box.
// 0 or less asks for no box.
void request_textbox(int32_t box);
// An animated tile number (160 and up) as the tileset tile it shows now.
int32_t animated_tile_now(int32_t tile, std::span<const TileAnimState, 2> animations);
// The menus ask before passing two special item actions to the display.
int32_t platform_capability();
