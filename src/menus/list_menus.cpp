// standardmenu and the colours of list rows.
#include "menus/list_menus.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "gfx/clip.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "core/needs_game.h"
#include "menus/menu_state.h"
#include "slices/slice_draw.h"

namespace {
// Draws plain columns of captions with their scrollbar, and picks the palette index for each
// caption. The string versions of standardmenu turn rows first..last into items and pass them to
// draw_shifted, which renumbers the state from 0, because the version that draws accepts only
// state.first 0. That version sizes the state, draws the scrollbar, then colours the rows through
// menu_item_color. In MenuState, size is one less than the number of rows on show, so a page runs
// from top to top + size inclusive. Drawing also changes the state: an active menu's tog flips
// when it is drawn.
constexpr int kUiBackground = 0;
constexpr int kUiMenuItem = 1;
constexpr int kUiHighlightA = 7;
constexpr int kUiHover = 37;
}  // namespace

// Shifts the colour, channel by channel, by the difference between the hover and the normal menu
// colour, then looks up the nearest palette entry. With normal (100,100,100) and hover
// (140,140,100), a caption of (50,0,60) aims for (90,40,60). A colour of -1 or the normal one
// gives the hover colour itself.
int32_t hover_tint_color(int32_t colour) {
  const int32_t h = uilook[kUiHover];
  const int32_t normal = uilook[kUiMenuItem];
  if (colour == -1 || colour == normal) return h;
  const RGBcolor& c = master_palette[std::clamp(colour, 0, 255)];
  const RGBcolor& hc = master_palette[std::clamp(h, 0, 255)];
  const RGBcolor& nc = master_palette[std::clamp(normal, 0, 255)];
  const int r = c.r + hc.r - nc.r, g = c.g + hc.g - nc.g, b = c.b + hc.b - nc.b;
  const int found = nearest_palette_colour(master_palette, r, g, b, 0, -1, colour);
  // A caption matched to the background colour would be unreadable on it, so the plain hover
  // colour replaces it.
  return found == uilook[kUiBackground] ? h : found;
}

// The selected row ignores its own colours and alternates between two codes as tog flips. Other
// rows take their own colour, then the list's default, then -2 or -3, with 0 meaning unset at each
// stage.
int32_t menu_item_color(const MenuState& state, int32_t index, bool disabled, bool unselectable,
                        int32_t col, int32_t disabled_col, int32_t default_col,
                        int32_t default_disabled_col) {
  const bool selected = index == state.pt && state.active;
  int32_t code;
  if (!disabled) {
    if (selected) code = state.tog ? -5 : -4;
    else code = col != 0 ? col : default_col != 0 ? default_col : -2;
  } else {
    if (selected) code = state.tog ? -7 : -6;
    else code = disabled_col != 0 ? disabled_col : default_disabled_col != 0 ? default_disabled_col : -3;
  }
  int32_t colour = colorcode_to_index(code, true);
  // The selected row keeps its flashing colour under the mouse, and unselectable rows give no
  // hover response.
  if (state.active && !unselectable && state.hover == index && state.pt != index)
    colour = hover_tint_color(colour);
  return colour;
}

void draw_menu_scrollbar(MenuState& state, const RectType& rect, int box_style, int page,
                         int align) {
  const int64_t n = int64_t{state.last} + 1 - state.first;
  // No bar when every row fits, unless the list is scrolled away from its first row. The n <= 0
  // test also keeps the division below from meeting an empty list.
  if (n <= 0 || !(state.size + 1 < n || state.top > state.first)) return;
  const int32_t th = rect.high - 4;
  const double scale = static_cast<double>(th) / static_cast<double>(n);
  int32_t offset = 0;
  if (align == 1) offset = (rect.wide - 8) / 2;
  else if (align == 2) offset = rect.wide - 8;
  const int32_t bx = rect.x + offset + 2, by = rect.y + 2;
  rectangle(bx, by, 4, th, uilook[kUiBackground], page);
  // The thumb covers the visible share of the track. With rect.high 104, 50 rows and size 9, the
  // track is 100 pixels, scale is 2 and the thumb is 20 high; top at first + 5 puts it 10 pixels
  // down. At least one pixel remains for very long lists.
  const int32_t height =
      std::max(1, static_cast<int32_t>(std::nearbyint((state.size + 1) * scale)));
  const int32_t thumb = by + static_cast<int32_t>(std::nearbyint((state.top - state.first) * scale));
  const int32_t edge = box_style >= 0 && box_style < static_cast<int>(boxlook.size())
                           ? boxlook[box_style].edgecol : boxlook[0].edgecol;
  rectangle(bx, thumb, 4, height, edge, page);
}

void standardmenu(const std::vector<BasicMenuItem>& items, MenuState& state, int32_t x,
                  int32_t y, int page, const MenuOptions& options) {
  if (state.first != 0) {
    debug_at_level(errShowBug,
                   "STANDARDMENU: state.first <> 0 not supported for BasicMenuItem menus!");
    return;
  }
  if (page < 0) page = vpage;
  Frame* dest = vpage_frame(page);
  if (!dest) return;
  // Fills in state.rect, size and spacing, which everything below relies on.
  calc_menustate_size(state, options, XYPair{x, y}, page, &items);
  int32_t x0 = state.rect.x, y0 = state.rect.y;
  const int32_t w = state.rect.wide;
  if (options.edged) {
    if (x0 > 0) --x0;
    if (y0 > 0) --y0;
  }
  if (state.active) state.tog ^= 1;
  if (options.scrollbar != -1) {
    const RectType whole{0, 0, dest->w, dest->h};
    draw_menu_scrollbar(state, options.fullscreen_scrollbar ? whole : state.rect, 0, page, 2);
  }
  // Copied so that the narrowed clip can be undone at the end; an early return added between here
  // and there would leave the page clipped.
  const ClipState saved = get_clip_state(dest);
  shrinkclip(x0, 0, x0 + w - 1, 999999, dest);
  const int font = options.edged ? 1 : 0;
  int32_t row_y = y0;
  // The 64-bit index keeps top + size from overflowing. Rows without an item are skipped without
  // advancing row_y, so a negative top leaves no gap above the first caption.
  for (int64_t i = state.top; i <= int64_t{state.top} + state.size; ++i) {
    if (i < 0 || i >= static_cast<int64_t>(items.size())) continue;
    const BasicMenuItem& item = items[i];
    const int32_t tw = textwidth(item.text, font);
    if (item.bgcol != 0) rectangle(dest, x0, row_y, w, state.spacing, colorcode_to_index(item.bgcol));
    if (i == state.pt && state.active && options.highlight) {
      // An empty caption gets a bar of the full width, otherwise the cursor would be invisible on
      // it.
      rectangle(dest, x0, row_y, tw == 0 ? w : tw, state.spacing, uilook[kUiHighlightA]);
    } else if (options.bgfuzz) {
      trans_rectangle(dest, x0, row_y, tw, state.spacing, master_palette[uilook[kUiBackground] & 255],
                      0.55);
    }
    const int32_t colour =
        menu_item_color(state, static_cast<int32_t>(i), item.disabled, item.unselectable, item.col,
                        item.disabled_col, options.normal_col, options.disabled_col);
    int32_t tx = x0;
    // A caption too wide for the menu is moved left so that its end shows while it is selected:
    // with x0 10, w 100 and tw 130 it starts at -20 and ends at the right edge. The clip set above
    // cuts off the rest.
    if (w < tw && state.active && (i == state.pt || options.right_align_long_all) &&
        !options.never_right_align)
      tx = x0 + w - tw;
    // Captions carry colour markup (headings, highlighted matches, the
    // editors' row tints), so the tags are interpreted, never printed.
    if (options.edged) {
      edgeprint(item.text, tx, row_y, colour, page, true);
    } else {
      textcolor(colour, 0);
      printstr(item.text, tx, row_y, page, true);
    }
    row_y += state.spacing;
  }
  get_clip_state(dest) = saved;
}

// Makes one item for each row first..last, whatever the length of strings: rows past its end
// become blank items. Index 0 of both vectors belongs to row first, and shaded may be null.
std::vector<BasicMenuItem> menu_items_from_strings(const std::vector<std::string>& strings,
                                                   const MenuState& state,
                                                   const std::vector<int32_t>* shaded) {
  std::vector<BasicMenuItem> items;
  for (int64_t i = state.first; i <= state.last; ++i) {
    BasicMenuItem item;
    const int64_t at = i - state.first;
    if (at >= 0 && at < static_cast<int64_t>(strings.size())) item.text = strings[at];
    if (shaded && at >= 0 && at < static_cast<int64_t>(shaded->size()) && (*shaded)[at]) {
      item.disabled = -1;
      item.unselectable = -1;
    }
    items.push_back(std::move(item));
  }
  return items;
}

namespace {
// With first 1, last 5, pt 3 and top 2, the drawing sees 0, 4, 2 and 1. A hover of first - 1,
// meaning no row, becomes -1 and still matches none. Only these five indices are put back, so the
// flipped tog survives and the selection keeps flashing.
void draw_shifted(const std::vector<BasicMenuItem>& items, MenuState& state, int32_t x,
                  int32_t y, int page, const MenuOptions& options) {
  const MenuState saved = state;
  const int32_t f = state.first;
  state.first = 0;
  state.top -= f;
  state.pt -= f;
  state.hover -= f;
  state.last -= f;
  standardmenu(items, state, x, y, page, options);
  // The drawing's own results stay; the indices go back.
  state.first = saved.first;
  state.top = saved.top;
  state.pt = saved.pt;
  state.hover = saved.hover;
  state.last = saved.last;
}
}  // namespace

void standardmenu(const std::vector<std::string>& strings, MenuState& state, int32_t x,
                  int32_t y, int page, const MenuOptions& options) {
  draw_shifted(menu_items_from_strings(strings, state, nullptr), state, x, y, page, options);
}

void standardmenu(const std::vector<std::string>& strings, MenuState& state,
                  const std::vector<int32_t>& shaded, int32_t x, int32_t y, int page,
                  const MenuOptions& options) {
  // A shaded vector longer than strings is accepted; a shorter one draws nothing.
  if (shaded.size() < strings.size()) {
    debug_at_level(errShowBug, "STANDARDMENU: shaded() too small");
    return;
  }
  draw_shifted(menu_items_from_strings(strings, state, &shaded), state, x, y, page, options);
}
