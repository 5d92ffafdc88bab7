/*
 * Lets the user pick a palette index from a grid, in a modal loop. color_browser makes the state,
 * then on each tick reads the input, lets color_browser_step act on it and, while there is no
 * result, draws the page. The state holds the keyboard cursor apart from the hovered cell, and
 * mouse_mode tells which of the two is shown.
 */
#include "sliceedit/color_browser.h"

#include "backends/keyqueries.h"
#include "core/needs_gamedata.h"
#include "core/needs_game.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "core/strutil.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_border.h"
#include "menus/modal_keys.h"
#include "sliceedit/editor_prompts.h"

namespace {

constexpr int kF1 = 59, kAnyEnter = 120, kSpace = 57;
constexpr int kMouseLeft = 1, kMouseRight = 2;
constexpr int kCell = 12, kGridX = 64;
constexpr int kUiMenuItem = 1;
// The colour's caption: its right edge at x 320, the grid's frame, on any
// page (a relative position, core/needs_menus.h).
constexpr int32_t kCaptionX = 20200320;

bool over_grid(const MouseInfo& m) {
  // The far edges are excluded: x runs from 64 to 255 and y from 0 to 191, so hovered stays within
  // 0 to 255.
  return m.x >= kGridX && m.x < kGridX + 16 * kCell && m.y >= 0 && m.y < 16 * kCell;
}
// Valid only for a point over the grid. At x 100, y 30 the row is 2 and the column 3, which gives
// 35.
int32_t hovered(const MouseInfo& m) { return (m.y / kCell) * 16 + (m.x - kGridX) / kCell; }
// The remainder of a negative number is negative in C++, hence the added 16: -1 becomes 15, and 16
// becomes 0.
int32_t wrap16(int32_t v) { return (v % 16 + 16) % 16; }

std::string pad4(int v) {
  std::string s = std::to_string(v);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
}

int32_t shown(const ColorBrowserState& st, const MouseInfo& m) {
  return st.mouse_mode && over_grid(m) ? hovered(m) : st.row * 16 + st.col;
}

}  // namespace

int32_t color_browser_cell_of(int32_t colour) {
  // In 64 bits, so that the lowest integer has a remainder too.
  const int64_t c = colour;
  // Codes outside the palette wrap round: -1 gives 255 and 256 gives 0.
  return static_cast<int32_t>(((c % 256) + 256) % 256);
}

ColorBrowserState color_browser_start(int32_t colour) {
  ColorBrowserState st;
  st.given = colour;
  const int32_t cell = color_browser_cell_of(colour);
  // The low four bits are the column and the next four the row, so cell 35 is column 3, row 2.
  st.col = cell & 15;
  st.row = (cell >> 4) & 15;
  return st;
}

std::string color_browser_rgb_text(int32_t index) {
  const RGBcolor& c = master_palette[color_browser_cell_of(index)];
  return "RGB" + pad4(c.r) + pad4(c.g) + pad4(c.b);
}

std::optional<int32_t> color_browser_step(ColorBrowserState& st, const MouseInfo& mouse) {
  if (mouse.moved) st.mouse_mode = true;
  if (keyval(kF1) > 1) sliceedit_prompts.help("color_browser");
  // Each entry holds a key code, the row change and the column change.
  const int steps[4][3] = {{-2, -1, 0}, {-3, 1, 0}, {-4, 0, -1}, {-5, 0, 1}};
  for (const auto& s : steps) {
    if (keyval(s[0]) > 1) {
      st.row = wrap16(st.row + s[1]);
      st.col = wrap16(st.col + s[2]);
      // Cleared after the test for mouse movement, so a direction key wins when both happen in one
      // tick.
      st.mouse_mode = false;
    }
  }
  if (over_grid(mouse)) {
    // A held button drags the cursor along; it takes a left click to pick and close.
    if (mouse.buttons) {
      st.col = (mouse.x - kGridX) / kCell;
      st.row = mouse.y / kCell;
    }
    if (mouse.clicks & kMouseLeft) return hovered(mouse);
  }
  // These keys return the cursor's cell, even while the mouse is hovering over another one.
  if (keyval(-6) > 1 || keyval(kAnyEnter) > 1 || keyval(kSpace) > 1) return st.row * 16 + st.col;
  // Cancelling gives back the colour as it was passed in, not reduced to 0..255. A right click
  // over the grid does not cancel.
  if (keyval(-9) > 1 || ((mouse.clicks & kMouseRight) && !over_grid(mouse))) return st.given;
  return std::nullopt;
}

void color_browser_draw(const ColorBrowserState& st, const MouseInfo& mouse, int page) {
  clear_page(page);
  for (int i = 0; i < 256; ++i)
    rectangle(kGridX + (i % 16) * kCell, (i / 16) * kCell, kCell, kCell, i, page);
  const int32_t show = shown(st, mouse);
  const int32_t cursor = st.row * 16 + st.col;
  const int32_t mark = uilook[st.highlight];
  draw_thick_rect_outline(kGridX + (show % 16) * kCell, (show / 16) * kCell, kCell, kCell, mark, 1, page);
  // The cursor gets its own marching outline only when the hovered cell has taken the main one.
  if (cursor != show) drawants(kGridX + st.col * kCell, st.row * kCell, kCell, kCell, page, mark);
  textcolor(mark, 0);
  printstr(std::string(1, '\x02'), mouse.x - 2, mouse.y - 2, page);
  textcolor(uilook[kUiMenuItem], 0);
  const std::string caption = "Color " + std::to_string(show);
  const Frame* frame = vpage_frame(page);
  printstr(caption, resolve_rel_coord(kCaptionX, frame ? frame->w : 320, textwidth(caption)), 192, page);
  printstr(color_browser_rgb_text(show), 0, 192, page);
}

int32_t color_browser(int32_t colour) {
  const int visibility = getcursorvisibility();
  setcursorvisibility(0);
  setkeys();
  ColorBrowserState st = color_browser_start(colour);
  std::optional<int32_t> result;
  while (!result) {
    setwait(17, 55);
    setkeys();
    const MouseInfo mouse = *readmousestate();
    result = color_browser_step(st, mouse);
    // Leaving by break and not by return keeps every exit on the path that restores the cursor's
    // visibility.
    if (result) break;
    // Nobody left to pick: the colour stays.
    if (modal_dialog_unanswerable()) {
      result = colour;
      break;
    }
    color_browser_draw(st, mouse, vpage);
    setvispage(vpage);
    // The highlight index runs from 0 to 17 and starts again, which makes the marks flash.
    if (dowait()) st.highlight = (st.highlight + 1) % 18;
  }
  setcursorvisibility(visibility);
  return *result;
}
