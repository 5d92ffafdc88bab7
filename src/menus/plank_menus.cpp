// Plank menus: building the rows from templates, their looks, and moving
// the cursor over them with keys and the mouse.
#include "menus/plank_menus.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/numformat.h"
#include "gfx/gfxio.h"
#include "menus/menu_state.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/text_slice.h"

namespace {

constexpr int kKeep = -1000;   // a look entry that leaves the slice alone
constexpr int kHidden = 0;     // a rectangle entry that hides the rectangle

struct Look {
  int32_t text;
  int32_t rect;   // kHidden, kKeep or a background colour code
};

// Rows are plank states 0..9.
constexpr Look kDefaultLook[10] = {
    {-2, kHidden},    {-5, -8},       {-3, kHidden}, {-7, -8},       {-19, kHidden},
    {-21, -8},        {kKeep, kKeep}, {kKeep, kKeep}, {kKeep, kKeep}, {-38, kHidden},
};
constexpr Look kItemLook[10] = {
    {-25, kHidden}, {-29, -35}, {-26, kHidden}, {-31, -35}, {-27, kHidden},
    {-33, -35},     {-22, -37}, {-23, -37},     {-24, -37}, {kKeep, kKeep},
};

// Colours one slice for a plank state by indexing the table. Slices that are neither text nor
// rectangle, and states outside 0 to 9, are left untouched.
void apply_look(Slice* slice, int32_t plank_state, const Look* table) {
  if (!slice || plank_state < 0 || plank_state > 9) return;
  const Look& look = table[plank_state];
  if (slice->SliceType == slText) {
    // The slice's own text is handed back, so only the colour changes.
    if (look.text != kKeep) ChangeTextSlice(slice, GetTextSliceData(slice)->s, look.text);
  } else if (slice->SliceType == slRectangle) {
    // Shown first, since an earlier state may have hidden it: with the default look, state 0 hides
    // the rectangle and state 1 must bring it back. A kKeep entry therefore still makes the
    // rectangle visible.
    slice->Visible = 1;
    if (look.rect == kHidden) {
      slice->Visible = 0;
    } else if (look.rect != kKeep) {
      ChangeRectangleSlice(slice, -2, look.rect);
      if (RectangleSliceData* dat = GetRectangleSliceData(slice)) dat->style = -1;
    }
  }
}

std::vector<Slice*> plank_list(PlankMenuState& state, Slice* start) {
  std::vector<Slice*> planks;
  planks.reserve(10);
  find_all_planks(state, start, planks);
  return planks;
}

// A plank that is not in the list gives the list's size, not -1; plank_menu_step and
// plank_select_by_string both build on that.
int index_of(const std::vector<Slice*>& planks, Slice* plank) {
  for (size_t i = 0; i < planks.size(); ++i)
    if (planks[i] == plank) return static_cast<int>(i);
  return static_cast<int>(planks.size());
}

bool pressed(int code) { return keyval(code) > 1; }

// Shifts the plank scroll's children by dy, limited so that the content
// never leaves a gap at either end.
int scroll_by(PlankMenuState& state, int32_t dy) {
  Slice* scroll = find_plank_scroll(state.m);
  if (!scroll) return 0;
  if (!readmousestate()) return 0;
  const XYPair at = menu_mouse_pos();
  // Drags and wheel turns count only while the pointer is over the scroll itself.
  if (!SliceCollidePoint(scroll, at.x, at.y)) return 0;
  XYPair lo, hi;
  CalcScrollMinMax(scroll, lo, hi, 0, 0);
  // The loops shrink dy one pixel at a time until the content's edge no longer passes the scroll's
  // edge. With top 10, lo.y 4 and dy 20, dy drops to 6 and the content stops exactly at 10.
  // Content that already fits ends with dy 0.
  const int32_t top = scroll->ScreenY, bottom = scroll->ScreenY + scroll->Height;
  while (dy > 0 && lo.y + dy > top) --dy;
  while (dy < 0 && hi.y + dy < bottom) ++dy;
  if (dy == 0) return 0;
  ScrollAllChildren(scroll, 0, dy);
  return -1;
}

}  // namespace

Slice* plank_menu_append(Slice* menu, int32_t list_lookup, Slice* templ, InsertCodeCallback callback,
                         void* arg0, void* arg1, void* arg2) {
  if (!menu) {
    debug_at_level(errShowBug, "PLANK_MENU_APPEND: null menu slice ptr");
    return nullptr;
  }
  Slice* list = LookupSliceOrError(list_lookup, menu, -1, "plankmenu list parent", errShowError);
  if (!list) return nullptr;
  if (!templ) {
    for (Slice* child = list->LastChild; child; child = child->PrevSibling)
      if (child->Template) {
        templ = child;
        break;
      }
    if (!templ) {
      debug_at_level(errShowError, "PLANK_MENU_APPEND: Couldn't find a template child of " +
                                       SpecialLookupCodeName(list_lookup));
      return nullptr;
    }
  }
  // The template may be a wrapper around the real plank; then only the holder inside it is cloned.
  Slice* source = LookupSlice(SL_PLANK_HOLDER, templ);
  if (!source) source = templ;
  Slice* copy = clonetemplate(source);
  if (!copy) return nullptr;
  // The copy has to be a child of the list, wherever clonetemplate attached it, or
  // plank_menu_clear would not find it later.
  if (copy->Parent != list) {
    OrphanSlice(copy);
    SetSliceParent(copy, list);
  }
  // Marks the copy as a holder even when it was cloned from a template that has no such code.
  copy->Lookup = SL_PLANK_HOLDER;
  expand_slice_text_insert_codes(copy, callback, arg0, arg1, arg2);
  return copy;
}

void plank_menu_clear(Slice* menu, int32_t list_lookup) {
  if (!menu) {
    debug_at_level(errShowBug, "PLANK_MENU_CLEAR: null slice ptr");
    return;
  }
  Slice* list = LookupSliceOrError(list_lookup, menu, -1, "plankmenu list parent", errShowError);
  if (!list) return;
  Slice* child = list->FirstChild;
  while (child) {
    // The sibling is read before DeleteSlice, since child can no longer be followed afterwards.
    // Templates stay so that plank_menu_append can clone them again.
    Slice* next = child->NextSibling;
    if (!child->Template) DeleteSlice(&child);
    child = next;
  }
}

void set_plank_state_default(Slice* slice, int32_t plank_state) {
  apply_look(slice, plank_state, kDefaultLook);
}
void set_item_plank_look(Slice* slice, int32_t plank_state) {
  apply_look(slice, plank_state, kItemLook);
}

void set_plank_state(PlankMenuState& state, Slice* plank, int32_t plank_state) {
  if (!plank) {
    debug_at_level(errShowBug, "SET_PLANK_STATE: null slice ptr");
    return;
  }
  PlankLook look = state.state_callback ? state.state_callback : set_plank_state_default;
  // Walks the plank and everything below it, but only slices carrying the selectable code are
  // restyled; other parts of a plank keep their look.
  for (Slice* sl = plank; sl; sl = NextSliceInTree(sl, plank))
    if (sl->Lookup == SL_PLANK_MENU_SELECTABLE) look(sl, plank_state);
}

Slice* bottom_right_plank(PlankMenuState& state, Slice* start) {
  std::vector<Slice*> planks = plank_list(state, start);
  if (planks.empty()) return nullptr;
  Slice* best = planks.back();
  for (size_t i = planks.size(); i-- > 0;) {
    Slice* p = planks[i];
    // A plank replaces the best one only if it is at least as far right and as far down. With the
    // last plank at (0, 40), one at (50, 40) takes over, but one at (50, 20) does not, so a
    // half-filled last row still wins.
    if (p->ScreenX >= best->ScreenX && p->ScreenY >= best->ScreenY) best = p;
  }
  return best;
}

// Picks the plank with the lowest score among those ahead of the cursor, or places a missing
// cursor at the top left, which counts as a move whatever the direction.
int plank_menu_move_cursor(PlankMenuState& state, int axis, int direction, Slice* start) {
  if (!state.cur) {
    state.cur = top_left_plank(state, start);
    return -1;
  }
  Slice* k = state.cur;
  auto pos = [&](Slice* s, int ax) { return ax == 0 ? s->ScreenX : s->ScreenY; };
  auto size = [&](Slice* s, int ax) { return ax == 0 ? s->Width : s->Height; };
  const int other = 1 - axis;
  const int32_t kc = pos(k, axis) + size(k, axis) / 2;
  // Multiplying by direction mirrors the axis, so that for both directions a positive distance
  // means ahead.
  const int32_t m = kc * direction;
  // The distance from the centre to the edge facing the move. The halves differ for odd sizes: 15
  // gives 8 forwards and 7 backwards.
  const int32_t e = direction > 0 ? size(k, axis) - size(k, axis) / 2 : size(k, axis) / 2;
  const int32_t q = pos(k, other) + size(k, other) / 2;
  Slice* best = nullptr;
  double best_score = 0;
  for (Slice* p : plank_list(state, start)) {
    const int32_t a = (pos(p, axis) + size(p, axis) / 2) * direction - m;
    const int32_t near_edge = direction > 0 ? pos(p, axis) : pos(p, axis) + size(p, axis);
    const int32_t n = near_edge * direction - m;
    if (a < 1) continue;
    // A plank whose centre still lies within the cursor plank's own half is accepted only if the
    // two overlap.
    if (a < e && !SliceCollide(p, k)) continue;
    // At least 1, because the score divides by it and touching or overlapping planks give 0 or
    // less.
    const double main = std::max(1, n);
    const int32_t s = pos(p, other) - q;
    const int32_t s_end = s + std::max(1, size(p, other));
    double cross = 0;
    // Stays 0 when the cursor's centre line runs through the plank; otherwise it is the distance
    // to the plank's nearer side.
    if (!(s <= 0 && 0 <= s_end)) cross = std::min(std::abs(s), std::abs(s_end));
    // Sideways distance weighs far more than distance ahead: 20 ahead and in line scores 20, while
    // 10 ahead and 10 aside scores 10 + 900 / 10 = 100.
    const double score = main + (3 * cross) * (3 * cross) / main;
    // Cuts off planks too far aside: at main 1, a cross of 33 scores 9802 and is kept, 34 scores
    // 10405 and is dropped.
    if (score > 10000) continue;
    if (!best || score < best_score) {
      best = p;
      best_score = score;
    }
  }
  if (!best || best == state.cur) return 0;
  state.cur = best;
  return -1;
}

int plank_menu_step(PlankMenuState& state, int places, Slice* start) {
  std::vector<Slice*> planks = plank_list(state, start);
  const int index = index_of(planks, state.cur) + places;
  // Stepping stops at the ends and does not wrap. A cursor missing from the list counts as one
  // past the end, so a step of -1 lands on the last plank.
  if (index < 0 || index >= static_cast<int>(planks.size())) return 0;
  if (planks[index] == state.cur) return 0;
  state.cur = planks[index];
  return -1;
}

void plank_menu_scroll_page(PlankMenuState& state, int direction, Slice* start) {
  if (!state.cur) state.cur = top_left_plank(state, start);
  if (!state.cur) {
    debug_at_level(errError, "PLANK_MENU_SCROLL_PAGE: No cursor, and can't find one");
    return;
  }
  Slice* k = state.cur;
  double tx = k->ScreenX + k->Width / 2;
  double ty = k->ScreenY + k->Height / 2;
  if (!state.m) debug_at_level(errShowBug, "FIND_PLANK_SCROLL: null slice ptr");
  // The target is one scroll height above or below the cursor's centre; without a scroll it stays
  // at the cursor.
  if (Slice* scroll = state.m ? find_plank_scroll(state.m) : nullptr) ty += direction * scroll->Height;
  // The squared distance to the target, where the sideways part is 0 as long as the target's x
  // lies within the plank's width.
  auto score = [&](Slice* p) {
    double gx = 0;
    if (tx < p->ScreenX) gx = p->ScreenX - tx;
    else if (tx > p->ScreenX + p->Width) gx = tx - (p->ScreenX + p->Width);
    const double gy = (p->ScreenY + p->Height * 0.5) - ty;
    return gx * gx + gy * gy;
  };
  // Starts from the cursor's own score, so the cursor moves only to a plank strictly nearer the
  // target. From a centre at 30 with a scroll 100 high, the target is 130: a row centred there
  // scores 0 against the cursor's 10000.
  double best_score = score(k);
  for (Slice* p : plank_list(state, start)) {
    const double s = score(p);
    if (s < best_score) {
      best_score = s;
      state.cur = p;
    }
  }
}

int plank_menu_home(PlankMenuState& state) {
  Slice* before = state.cur;
  state.cur = top_left_plank(state);
  return state.cur != before ? -1 : 0;
}
int plank_menu_end(PlankMenuState& state) {
  Slice* before = state.cur;
  state.cur = bottom_right_plank(state);
  return state.cur != before ? -1 : 0;
}

int plank_keyboard_nav(PlankMenuState& state, Slice* start, bool list_order_only) {
  bool moved = false;
  int direction = 0;
  if (pressed(-5)) direction = 1;
  else if (pressed(-4)) direction = -1;
  if (direction) {
    bool stepped = false;
    // Position on screen is tried first. If nothing lies that way, the cursor takes the next or
    // previous plank in list order, so right at the end of a row can carry on to the following
    // one.
    if (!list_order_only) stepped = plank_menu_move_cursor(state, 0, direction, start) != 0;
    if (!stepped && state.cur) stepped = plank_menu_step(state, direction, start) != 0;
    moved = moved || stepped;
  }
  if (pressed(-2) && plank_menu_move_cursor(state, 1, -1, start)) moved = true;
  if (pressed(-3) && plank_menu_move_cursor(state, 1, 1, start)) moved = true;
  if (pressed(73)) {
    plank_menu_scroll_page(state, -1, start);
    // Paging reports a move even if the cursor stayed put, unlike Home and End, which compare it
    // with its old place.
    moved = true;
  }
  if (pressed(81)) {
    plank_menu_scroll_page(state, 1, start);
    moved = true;
  }
  if (pressed(71)) {
    Slice* before = state.cur;
    state.cur = top_left_plank(state, start);
    if (state.cur != before) moved = true;
  }
  if (pressed(79)) {
    Slice* before = state.cur;
    state.cur = bottom_right_plank(state, start);
    if (state.cur != before) moved = true;
  }
  if (!moved) return 0;
  reset_value_grabber_typing();
  return -1;
}

int plank_select_by_string(PlankMenuState& state, const std::string& text) {
  if (!state.cur) state.cur = top_left_plank(state);
  Slice* before = state.cur;
  std::vector<Slice*> planks = plank_list(state, nullptr);
  const int n = static_cast<int>(planks.size());
  // The search starts at the cursor and wraps, so a plank that still matches keeps it: with 5
  // planks and the cursor on 3 the order is 3, 4, 0, 1, 2. A cursor not in the list starts at 0,
  // and the max avoids dividing by zero on an empty list.
  const int from = index_of(planks, state.cur) % std::max(n, 1);
  for (int i = 0; i < n; ++i) {
    Slice* p = planks[(from + i) % n];
    if (FindTextSliceByText(p, text)) {
      state.cur = p;
      break;
    }
  }
  if (state.cur == before) return 0;
  reset_value_grabber_typing();
  return -1;
}

int plank_menu_update_hover(PlankMenuState& state) {
  Slice* before = state.hover;
  const XYPair at = menu_mouse_pos();
  // Without a mouse state the hover is cleared, which also counts as a change if a plank was
  // hovered.
  state.hover = readmousestate() ? find_screen_plank(state, at.x, at.y) : nullptr;
  return state.hover != before ? -1 : 0;
}

int plank_menu_drag_scroll(PlankMenuState& state, int32_t buttons, int32_t threshold) {
  MouseInfo* mouse = readmousestate();
  if (!mouse || !(mouse->dragging & buttons) || mouse->drag_dist <= threshold) return 0;
  // Past the threshold, the content follows the pointer by its vertical movement since lasty, not
  // by the whole drag distance.
  return scroll_by(state, mouse->y - mouse->lasty);
}

int plank_menu_roll_wheel(PlankMenuState& state, int32_t step) {
  MouseInfo* mouse = readmousestate();
  if (!mouse) return 0;
  // A wheel_delta of 120 scrolls by one step, with the sign turned: step 20 gives -20 for a delta
  // of 120 and 10 for -60.
  const int32_t dy = static_cast<int32_t>(std::nearbyint(-(step * static_cast<double>(mouse->wheel_delta)) / 120.0));
  if (dy == 0) return 0;
  return scroll_by(state, dy);
}

// Keeps the centre of the cursor plank as a screen point, which stays usable after the planks are
// deleted and rebuilt, when the pointer would not.
void save_picked_plank_point(PlankMenuState& state) {
  state.picked_saved = 0;
  if (!state.cur) return;
  Slice* k = state.cur;
  state.picked_x = static_cast<int32_t>(std::nearbyint(k->ScreenX + k->Width * 0.5));
  state.picked_y = static_cast<int32_t>(std::nearbyint(k->ScreenY + k->Height * 0.5));
  state.picked_saved = -1;
}

void restore_picked_plank(PlankMenuState& state) {
  // The old pointer is dropped without being read, as its slice may be gone.
  state.cur = nullptr;
  if (!state.picked_saved) return;
  state.cur = find_plank_nearest_screen_pos(state, state.picked_x, state.picked_y);
  reset_value_grabber_typing();
  // A saved point serves only once; another restore without a new save leaves no cursor.
  state.picked_saved = 0;
}

XYPair popup_position_near_mouse(int32_t width, int32_t height) {
  int32_t offset = 6;
  if (gfx_getwindowstate) {
    // Keeps the gap about 12 window pixels at any zoom: 6 at zoom 2, 4 at zoom 3.
    if (WindowState* ws = gfx_getwindowstate(); ws && ws->zoom > 0) offset = 12 / ws->zoom;
  }
  MouseInfo* mouse = readmousestate();
  const XYPair screen = get_resolution();
  const int32_t mx = mouse ? mouse->x : 0, my = mouse ? mouse->y : 0;
  // If the popup does not fit to the right it goes left of the pointer: at mouse x 300, width 50
  // and a 320 wide screen, 350 is too far, so x is 250.
  const int32_t x = mx + width <= screen.x ? mx + offset : mx - width;
  const int32_t y = my + height <= screen.y ? my + offset : my - height;
  // In resolve_rel_coord this offset gives k = 9: start anchor, start alignment and clamping
  // inside the page. For x 250, r is 50250 and the result is 250 before clamping.
  return {x + 90900000, y + 90900000};
}
