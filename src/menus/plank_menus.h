// Plank menus: menus whose rows are slices cloned from a template, with a
// cursor moved by keys and mouse, a scroll that follows it, and plank looks
// per state. The searches themselves are in slices/planks.h.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_menus.h"
#include "core/xypair.h"
#include "menus/slice_insert_codes.h"
#include "slices/planks.h"
#include "slices/slice_lookup_codes.h"   // SL_PLANK_HOLDER, SL_PLANK_MENU_SELECTABLE

struct Slice;


// Plank states.
enum PlankState : int32_t {
  plankNormal = 0,
  plankSel = 1,
  plankDisable = 2,
  plankSelDisable = 3,
  plankSpecial = 4,
  plankSelSpecial = 5,
  plankItemSwap = 6,
  plankItemSwapDisable = 7,
  plankItemSwapSpecial = 8,
  plankMouseHover = 9,
};

// Clones the list parent's template (the last template child when templ is
// null) as a new plank and fills its texts; null on failure.
Slice* plank_menu_append(Slice* menu, int32_t list_lookup, Slice* templ = nullptr,
                         InsertCodeCallback callback = nullptr, void* arg0 = nullptr,
                         void* arg1 = nullptr, void* arg2 = nullptr);
// Deletes every non-template child of the list parent.
void plank_menu_clear(Slice* menu, int32_t list_lookup);

void set_plank_state(PlankMenuState& state, Slice* plank, int32_t plank_state);
void set_plank_state_default(Slice* slice, int32_t plank_state);
void set_item_plank_look(Slice* slice, int32_t plank_state);

// Keyboard: arrows, Page Up/Down, Home, End. -1 when the cursor moved.
int plank_keyboard_nav(PlankMenuState& state, Slice* start = nullptr, bool list_order_only = false);
// axis 0 horizontal, 1 vertical; direction -1 or 1.
int plank_menu_move_cursor(PlankMenuState& state, int axis, int direction, Slice* start = nullptr);
int plank_menu_step(PlankMenuState& state, int places, Slice* start = nullptr);
void plank_menu_scroll_page(PlankMenuState& state, int direction, Slice* start = nullptr);
int plank_menu_home(PlankMenuState& state);
int plank_menu_end(PlankMenuState& state);
Slice* bottom_right_plank(PlankMenuState& state, Slice* start = nullptr);
int plank_select_by_string(PlankMenuState& state, const std::string& text);

// Mouse.
int plank_menu_update_hover(PlankMenuState& state);
int plank_menu_drag_scroll(PlankMenuState& state, int32_t buttons, int32_t threshold);
int plank_menu_roll_wheel(PlankMenuState& state, int32_t step);

void save_picked_plank_point(PlankMenuState& state);
void restore_picked_plank(PlankMenuState& state);

// A popup's place beside the pointer, as offsets from the left and top
// edges in relative coordinates (kept on the screen).
XYPair popup_position_near_mouse(int32_t width, int32_t height);
