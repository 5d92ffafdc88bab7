// The colour browser: one of the 256 master-palette colours picked from a
// 16 x 16 grid with keys or the mouse.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/needs_backends.h"   // MouseInfo

struct ColorBrowserState {
  int32_t given = 0;       // returned on cancel
  int32_t col = 0, row = 0;
  bool mouse_mode = false;
  int32_t highlight = 0;   // UI colour index of the flashing marks
};

// Any colour code, the lowest integer too, reduced to 0..255.
int32_t color_browser_cell_of(int32_t colour);
ColorBrowserState color_browser_start(int32_t colour);
// "RGB" and the three bytes of the master palette entry, each in 4 columns.
std::string color_browser_rgb_text(int32_t index);
// One tick's input (after setkeys); a value when the browser closes.
std::optional<int32_t> color_browser_step(ColorBrowserState& st, const MouseInfo& mouse);
void color_browser_draw(const ColorBrowserState& st, const MouseInfo& mouse, int page);
// The modal browser: the chosen index, or colour unchanged when cancelled.
int32_t color_browser(int32_t colour);
