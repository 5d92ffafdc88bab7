// Save-game services the debug menu calls (the load menu is declared in
// game/needs_savegame.h).
#pragma once
#include <cstdint>

// The save-slot menu in saving mode: the chosen slot, below 0 when cancelled.
int32_t pick_save_slot();
