// Searches over plank menus: menus whose rows are slices ("planks") marked
// with the "plank holder" lookup code, used by the item, spell and status
// screens, the other slice-based menus and the slice editor's lists. Also
// the row of a list menu under a point.
//
// Every search that takes a start slice m uses the state's m when it is
// null. Plank order is the pre-order of m's descendants (m excluded).
#pragma once
#include <cstdint>
#include <vector>

#include "core/needs_menus.h"   // PlankMenuState, MenuState
#include "core/xypair.h"

struct Slice;

// The plank test used when the state has none: the slice carries the "plank
// holder" code and is not invisible (SliceIsInvisible).
bool default_is_plank(Slice* slice);

// Every non-template descendant of m that passes the state's plank test, in
// tree order. A null m (and no state m) is reported at error level 8.
void find_all_planks(PlankMenuState& state, Slice* m, std::vector<Slice*>& planks);

// The plank furthest up and left: the first plank, replaced by every plank
// whose ScreenX and ScreenY are both not greater. Null without planks.
Slice* top_left_plank(PlankMenuState& state, Slice* m = nullptr);

// The first plank, neither invisible nor clipped away, whose screen
// rectangle holds the point; null when none.
Slice* find_screen_plank(PlankMenuState& state, int32_t x, int32_t y, Slice* m = nullptr);

// The first plank whose extra-data element extra_index equals value.
Slice* find_plank_by_extra(PlankMenuState& state, int extra_index, int32_t value,
                           Slice* m = nullptr);

// The plank whose rounded centre is nearest the point (the first on ties).
Slice* find_plank_nearest_point(PlankMenuState& state, int32_t x, int32_t y, Slice* m = nullptr);
// The same search, by the name the menus use for it.
inline Slice* find_plank_nearest_screen_pos(PlankMenuState& state, int32_t x, int32_t y,
                                            Slice* m = nullptr) {
  return find_plank_nearest_point(state, x, y, m);
}

// Makes the plank found by find_plank_by_extra the cursor, forgets typed
// input of the value editors and scrolls it into view; true when the
// cursor changed. No plank: false, nothing changes.
bool focus_plank_by_extra(PlankMenuState& state, int extra_index, int32_t value,
                          Slice* m = nullptr);

// The Scroll slice that scrolls m's planks: the first Scroll slice in
// pre-order from m itself, not entering templates or planks. Null when none
// (a null m is reported at error level 8).
Slice* find_plank_scroll(Slice* m);
// Scrolls the plank scroll of the state's m so that cur is inside its padded
// area, when cur lies within that scroll.
void update_plank_scrolling(PlankMenuState& state);

// The row of a list menu under point, from the rows' rectangle and spacing
// its last drawing recorded; first - 1 for none.
int find_menu_row_at_point(MenuState& state, XYPair point);
