// Plank menu searches and the menu row under a point.
#include "slices/planks.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/numformat.h"   // reset_value_grabber_typing
#include "slices/slice.h"
#include "slices/slice_context.h"   // get_slice_extra
#include "slices/slice_draw.h"
#include "slices/slice_search.h"
#include "slices/types/scroll_slice.h"

namespace {

// The "plank holder" special lookup code.
constexpr int32_t kPlankHolder = -102008;

// A state's own test replaces the default one completely, so hidden slices then count as planks
// unless that test rejects them.
bool is_plank(const PlankMenuState& state, Slice* sl) {
  return state.is_plank ? state.is_plank(sl) : default_is_plank(sl);
}

// The planks of m (or of the state's m), in tree order.
std::vector<Slice*> planks_of(PlankMenuState& state, Slice* m) {
  std::vector<Slice*> planks;
  find_all_planks(state, m, planks);
  return planks;
}

}  // namespace

bool default_is_plank(Slice* slice) {
  if (!slice) {
    debug_at_level(errShowBug, "DEFAULT_IS_PLANK: null slice ptr");
    return false;
  }
  return slice->Lookup == kPlankHolder && !SliceIsInvisible(slice);
}

void find_all_planks(PlankMenuState& state, Slice* m, std::vector<Slice*>& planks) {
  // Emptied before the null checks, so a caller that reuses a vector never keeps planks of an
  // earlier search.
  planks.clear();
  if (!m) m = state.m;
  if (!m) {
    debug_at_level(errShowBug, "FIND_ALL_PLANKS: null m ptr");
    return;
  }
  // Starts after m, so m is never its own plank. The walk descends everywhere: planks nested in
  // planks are found, and a template is left out itself while its children are still tested.
  for (Slice* sl = NextSliceInTree(m, m, true); sl; sl = NextSliceInTree(sl, m, true))
    if (!sl->Template && is_plank(state, sl)) planks.push_back(sl);
}

Slice* top_left_plank(PlankMenuState& state, Slice* m) {
  Slice* best = nullptr;
  for (Slice* sl : planks_of(state, m)) {
    // Both coordinates must be no greater. With planks at (10, 0) and then (0, 10) the first one
    // stays, because the second lies lower; at equal positions the later plank wins.
    if (!best || (sl->ScreenX <= best->ScreenX && sl->ScreenY <= best->ScreenY)) best = sl;
  }
  return best;
}

Slice* find_screen_plank(PlankMenuState& state, int32_t x, int32_t y, Slice* m) {
  // Where planks overlap, the earlier one in tree order is returned.
  for (Slice* sl : planks_of(state, m))
    if (!SliceIsInvisibleOrClipped(sl) && SliceCollidePoint(sl, x, y)) return sl;
  return nullptr;
}

Slice* find_plank_by_extra(PlankMenuState& state, int extra_index, int32_t value, Slice* m) {
  // A slice without extra data reads as zeros, so a search for value 0 can match a plank whose
  // extra was never set.
  for (Slice* sl : planks_of(state, m))
    if (get_slice_extra(sl, extra_index) == value) return sl;
  return nullptr;
}

Slice* find_plank_nearest_point(PlankMenuState& state, int32_t x, int32_t y, Slice* m) {
  Slice* best = nullptr;
  double best_dist = std::numeric_limits<double>::infinity();
  for (Slice* sl : planks_of(state, m)) {
    // Halves round to the even neighbour; the squares of these whole numbers
    // stay exact in a double far beyond the int32 range.
    const double cx = std::nearbyint(sl->ScreenX + sl->Width * 0.5);
    // A plank at ScreenY 10 with Height 5 has its middle at 12.5, which rounds to 12; at ScreenY
    // 11 it is 13.5, which rounds to 14.
    const double cy = std::nearbyint(sl->ScreenY + sl->Height * 0.5);
    const double dist = std::nearbyint((cx - x) * (cx - x) + (cy - y) * (cy - y));
    // Strictly less, so the first of several equally near planks is kept.
    if (dist < best_dist) {
      best = sl;
      best_dist = dist;
    }
  }
  return best;
}

bool focus_plank_by_extra(PlankMenuState& state, int extra_index, int32_t value, Slice* m) {
  Slice* plank = find_plank_by_extra(state, extra_index, value, m);
  if (!plank) return false;
  Slice* before = state.cur;
  state.cur = plank;
  reset_value_grabber_typing();
  // Must follow the change of cur, which it scrolls to. It looks for the scroll under the state's
  // m, not under the m passed here, and runs even when the cursor was already on this plank.
  update_plank_scrolling(state);
  return state.cur != before;
}

Slice* find_plank_scroll(Slice* m) {
  if (!m) {
    debug_at_level(errShowBug, "FIND_PLANK_SCROLL: null slice ptr");
    return nullptr;
  }
  // Whatever the menu's own plank test, a slice carrying the plank code is a
  // row, and a scroll inside a row does not scroll the menu.
  Slice* sl = m;
  while (sl) {
    const bool skip = sl->Template || sl->Lookup == kPlankHolder;
    if (!skip && sl->SliceType == slScroll) return sl;
    // A skipped slice is passed over with its whole subtree, since descend is false for it.
    sl = NextSliceInTree(sl, m, !skip);
  }
  return nullptr;
}

void update_plank_scrolling(PlankMenuState& state) {
  if (!state.m) {
    debug_at_level(errShowBug, "UPDATE_PLANK_SCROLLING: null m slice ptr");
    return;
  }
  Slice* scroll = find_plank_scroll(state.m);
  // IsAncestor gives -1, not 1, for a true ancestor, so it is tested only for being nonzero.
  if (scroll && state.cur && IsAncestor(state.cur, scroll)) ScrollToChild(scroll, state.cur, true);
}

int find_menu_row_at_point(MenuState& state, XYPair point) {
  const int none = state.first - 1;
  if (!state.has_rect) return none;
  if (!rect_contains_point(state.rect, point)) return none;
  if (state.spacing == 0) {
    debug("divide by 0: chunk_spacing=0");
    return none;
  }
  // With rect.y 20, spacing 10 and top 3, a point at y 45 gives 25 / 10 = 2, so row 5. The 64-bit
  // arithmetic keeps extreme coordinates from overflowing.
  const int64_t row = (int64_t{point.y} - state.rect.y) / state.spacing + state.top;
  // The row top + size still counts: with top 3 and size 4, rows 3 to 7 can be hit.
  if (row < state.first || row > state.last || row > int64_t{state.top} + state.size) return none;
  // Asked last, so the filter only ever sees a row that passed the range checks.
  if (state.hover_filter && !state.hover_filter(state, static_cast<int32_t>(row), point))
    return none;
  return static_cast<int>(row);
}
