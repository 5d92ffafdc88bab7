// The visible window and on-page rectangle of lists drawn by standardmenu.
#include <algorithm>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/list_menus.h"
#include "menus/menu_state.h"

// Works out the row spacing, window size and box of a list, and brings its cursor and top row into
// range. Spacing and size are settled before the box's width and height, and those before its
// corner, as each step uses the earlier results. size is one less than the number of rows shown,
// here and in the code that scrolls.
void calc_menustate_size(MenuState& state, const MenuOptions& options, XYPair where, int page,
                         const std::vector<BasicMenuItem>* items) {
  if (page < 0) page = vpage;
  Frame* dest = vpage_frame(page);
  const XYPair page_size = dest ? XYPair{dest->w, dest->h} : get_resolution();
  state.spacing = options.itemspacing + 9;
  if (state.size == 0 || state.autosize) menustate_autosize(state);
  int32_t w = options.wide;
  if (options.calc_size && items) {
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(items->size()) - 1, state.last);
    for (int64_t i = 0; i <= n; ++i) w = std::max(w, textwidth((*items)[i].text, 0));
    if (options.scrollbar != -1 && !options.fullscreen_scrollbar) w += 6;
  }
  w = std::min(w, page_size.w);
  int64_t r = state.size;
  // The box shrinks to a short list: with size 9, first 0 and last 4, r is 4 and the height is
  // five rows. An empty list with last -1 gets height 0.
  if (options.calc_size) r = std::min<int64_t>(state.size, int64_t{state.last} - state.first);
  const int32_t h = static_cast<int32_t>(std::min<int64_t>((r + 1) * state.spacing, page_size.h));
  const XYPair corner = resolve_rel_pos(where, page_size, XYPair{w, h});
  state.has_rect = -1;
  state.rect = RectType{corner.x, corner.y, w, h};
  // The corner may leave part of the box beyond the right or bottom edge, so that part is cut off.
  state.rect.wide = std::min(state.rect.wide, page_size.w - state.rect.x);
  state.rect.high = std::min(state.rect.high, page_size.h - state.rect.y);
}

void setup_menustate_for_list(MenuState& state, const std::vector<BasicMenuItem>& items,
                              const MenuOptions& options) {
  const int32_t had_rect = state.has_rect;
  calc_menustate_size(state, options, XYPair{state.rect.x, state.rect.y}, -1, nullptr);
  // The call above sets has_rect, but without items it measured no captions, so the earlier value
  // is put back.
  state.has_rect = had_rect;
  state.first = 0;
  state.last = static_cast<int32_t>(items.size()) - 1;
  if (state.size < 1) state.size = 20;
  if (!state.has_rect || state.hover < state.first || state.hover > state.last)
    state.hover = state.first - 1;
  if (items.empty()) {
    state.pt = -1;
    state.top = 0;
    return;
  }
  state.pt = std::clamp(state.pt, state.first, state.last);
  if (items[state.pt].unselectable) {
    state.pt = -1;
    for (size_t i = 0; i < items.size(); ++i)
      if (!items[i].unselectable) { state.pt = static_cast<int32_t>(i); break; }
  }
  if (state.pt != -1) {
    // Keeps a neighbour of the cursor in view where there is one. With size 10, pt 12 moves top
    // from 0 to 3, showing rows 3 to 13; pt 5 under top 8 moves top to 4.
    if (state.pt - 1 < state.top) state.top = state.pt - 1;
    else state.top = std::max(state.top, state.pt - state.size + 1);
  }
  state.top = std::max(0, std::min(state.top, std::max(0, state.last - state.size)));
}
