// Plain columns of captions (debug menus, editors' lists, pickers, prompts)
// drawn with standardmenu, the row colour rule shared with game menus, and
// the list scrollbar.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_menus.h"

// How standardmenu draws a list. Booleans are -1/0.
struct MenuOptions {
  int32_t edged = 0;                 // font 1, one pixel further up and left
  int32_t highlight = 0;             // "Highlight A" bar behind the selected caption
  int32_t bgfuzz = 0;                // translucent box behind unhighlighted captions
  int32_t normal_col = 0;            // 0: UI colour "Menu item"
  int32_t disabled_col = 0;          // 0: UI colour "Disabled menu item"
  int32_t calc_size = 0;             // size from the captions and the item count
  int32_t wide = 9999;               // pixels; a minimum with calc_size; 9999 the page
  int32_t itemspacing = 0;           // row pitch is 9 + itemspacing
  int32_t right_align_long_all = 0;
  int32_t never_right_align = 0;
  int32_t scrollbar = 0;             // -1: none
  int32_t fullscreen_scrollbar = 0;
};

// Draws items at relative x, y on page. state.first must be 0.
void standardmenu(const std::vector<BasicMenuItem>& items, MenuState& state, int32_t x,
                  int32_t y, int page, const MenuOptions& options);
// Rows first..last of strings (index 0 is row first... as the state says).
void standardmenu(const std::vector<std::string>& strings, MenuState& state, int32_t x,
                  int32_t y, int page, const MenuOptions& options);
// With shaded rows drawn disabled and skipped by the cursor. strings and
// shaded are indexed from state.first.
void standardmenu(const std::vector<std::string>& strings, MenuState& state,
                  const std::vector<int32_t>& shaded, int32_t x, int32_t y, int page,
                  const MenuOptions& options);
// Items of rows first..last of strings, the shaded flags as disabled and
// unselectable.
std::vector<BasicMenuItem> menu_items_from_strings(const std::vector<std::string>& strings,
                                                   const MenuState& state,
                                                   const std::vector<int32_t>* shaded);

// The palette index of a row's caption.
int32_t menu_item_color(const MenuState& state, int32_t index, bool disabled, bool unselectable,
                        int32_t col, int32_t disabled_col, int32_t default_col,
                        int32_t default_disabled_col);
// The palette index of a caption under the mouse.
int32_t hover_tint_color(int32_t colour);
