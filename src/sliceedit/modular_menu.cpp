/*
 * Runs a modal list: event_loop prepares the page, then alternates tick, which handles input, with
 * draw, until tick returns false. Rows live in parallel vectors that rebuild empties and has the
 * subclass fill through update. Subclasses talk back through flags read after each_tick:
 * want_close, skip_typing and state.need_update. A floating menu keeps a copy of the page beneath
 * it in holdpage and restores it before each frame and on leaving.
 */
#include "sliceedit/modular_menu.h"

#include <algorithm>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/textcodes.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/needs_debug.h"

namespace {

constexpr int kF1 = 59, kCtrl = 29, kShift = 97;
constexpr int kMouseLeft = 1, kMouseRight = 2;
constexpr int kUiText = 13;

int page_width() {
  Frame* page = vpage_frame(vpage);
  return page ? page->w : get_resolution().w;
}
int page_height() {
  Frame* page = vpage_frame(vpage);
  return page ? page->h : get_resolution().h;
}

}  // namespace

std::vector<std::string> wrap_text_lines(const std::string& text, int width) {
  width = std::max(width, 1);
  std::vector<std::string> lines;
  size_t start = 0;
  // With <= a text that ends in a line feed still yields a final empty line, and an empty text
  // yields one empty line rather than none.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    while (static_cast<int>(para.size()) > width) {
      // The search includes position width itself, so a word that exactly fills the line fits:
      // "hello world" at width 5 finds the blank at 5 and gives "hello" and "world".
      size_t cut = para.rfind(' ', width);
      // With no blank to break at, the word is cut: "abcdefgh" at width 3 becomes "abc", "def",
      // "gh". A blank at position 0 is treated the same way, as breaking there would give an empty
      // line.
      if (cut == std::string::npos || cut == 0) {
        lines.push_back(para.substr(0, width));
        para.erase(0, width);
      } else {
        lines.push_back(para.substr(0, cut));
        // The extra 1 drops the blank at the break, so the next line doesn't start with it.
        para.erase(0, cut + 1);
      }
    }
    lines.push_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

void ModularMenu::add_item(int32_t code, int32_t data, const std::string& caption, bool can_select,
                           bool heading, bool is_shaded) {
  itemtypes.push_back(code);
  itemdata.push_back(data);
  menu.push_back(heading ? fgcol_text_or_code(uilook[kUiText], "") + caption : caption);
  selectable.push_back(can_select ? -1 : 0);
  // One unselectable row switches the whole menu to skipping such rows. clear_items doesn't switch
  // it back.
  if (!can_select) use_selectable = -1;
  shaded.push_back(is_shaded ? -1 : 0);
}

void ModularMenu::add_spacer() { add_item(0, -1, "", false, true, false); }

void ModularMenu::add_header(const std::string& text) {
  add_spacer();
  add_item(0, -1, text, false, true, false);
}

void ModularMenu::add_item_wrapped(int32_t code, int32_t data, const std::string& text,
                                   bool can_select, bool heading, bool is_shaded) {
  // On a 320-pixel page a line holds (320 - 16) / 8 = 38 characters. Each line becomes a row of
  // its own with the same code and data, so the cursor means the same item on all of them.
  for (const std::string& line : wrap_text_lines(text, (page_width() - 16) / 8))
    add_item(code, data, line, can_select, heading, is_shaded);
}

void ModularMenu::clear_items() {
  menu.clear();
  selectable.clear();
  shaded.clear();
  itemtypes.clear();
  itemdata.clear();
  state.last = -1;
}

void ModularMenu::rebuild() {
  clear_items();
  update();
  if (state.size == 0) state.autosize = -1;
  // Put back after the sizing call, so measuring alone doesn't alter whether the menu counts as
  // having a rectangle.
  const int32_t drawn = state.has_rect;
  calc_menustate_size(state, menuopts, XYPair{state.rect.x, state.rect.y}, vpage, nullptr);
  state.has_rect = drawn;
  state.first = 0;
  state.last = static_cast<int32_t>(menu.size()) - 1;
  correct_menu_state(state);
  // Covers an update that pushes captions into menu directly: such rows count as unshaded and
  // selectable.
  shaded.resize(menu.size(), 0);
  selectable.resize(menu.size(), -1);
  if (use_selectable) {
    auto ok = [&](int32_t row) {
      return row >= 0 && row < static_cast<int32_t>(selectable.size()) && selectable[row] != 0;
    };
    while (state.pt > state.first && !ok(state.pt)) --state.pt;
    // size is one less than the number of visible rows. With last 9 and size 4, a top of 7 is
    // pulled back to 5 to fill the window; if the cursor is on row 2, top then becomes 2 to keep
    // it in view.
    const int32_t t = std::max(state.first, std::min(state.top, state.last - state.size));
    if (state.pt >= state.first && state.pt <= state.last) {
      state.top = t > state.pt ? state.pt : std::max(state.pt - state.size, t);
    } else {
      state.top = t;
    }
  }
  if (mouse_menus_on()) {
    update_menu_hover(state);
  } else {
    // One before the first row means that no row is hovered.
    state.hover = state.first - 1;
  }
}

bool ModularMenu::tick() {
  if (use_selectable) {
    state_changed = handle_menu_cursor(state, selectable) ? -1 : 0;
  } else {
    state_changed = handle_menu_cursor(state) ? -1 : 0;
  }
  typing_idle = selectst.query.empty() ? -1 : 0;
  skip_typing = 0;
  // Cleared on each tick, so a close that try_to_close refused isn't tried again by itself. It is
  // set before each_tick, which lets a subclass withdraw the request.
  want_close = 0;
  if (keyval(-9) > 1) {
    want_close = -1;
  } else if (floating) {
    const MouseInfo* mouse = readmousestate();
    if (mouse && (mouse->clicks & (kMouseLeft | kMouseRight)))
      want_close = rect_contains_point(state.rect, XYPair{mouse->x, mouse->y}) ? 0 : -1;
  }
  each_tick();
  if (want_close && try_to_close()) return false;
  if (!helpkey.empty() && (keyval(kF1) & 4) && !(keyval(kCtrl) & 1) && !(keyval(kShift) & 1))
    sliceedit_prompts.help(helpkey);
  if (state.need_update) {
    // Cleared before the rebuild, so a request made inside update survives to the next tick.
    state.need_update = 0;
    rebuild();
  }
  // Comes after the rebuild so that the search runs over the current captions. skip_typing is
  // tested first, which leaves the typed keys alone when the subclass has used them.
  if (!skip_typing && select_by_typing(selectst, false)) {
    select_by_typing_search(menu, selectst, state);
  }
  return true;
}

void ModularMenu::event_loop() {
  running = -1;
  if (floating) {
    holdpage = allocatepage();
    copy_between_pages(vpage, holdpage);
    menuopts.wide = 80;
    menuopts.calc_size = -1;
    state.autosize = -1;
    state.autosize_ignore_lines = 1;
  } else {
    state.autosize = -1;
    state.autosize_ignore_lines = title.empty() ? 1 : 3;
  }
  rebuild();
  // tick compares clicks with state.rect, so a floating box has to be laid out once before the
  // first tick.
  if (floating) draw();
  while (true) {
    setwait(55);
    setkeys(true);
    if (modal_dialog_unanswerable() || !tick()) break;
    if (floating) {
      copy_between_pages(holdpage, vpage);
    } else {
      clear_page(vpage);
    }
    draw();
    setvispage(vpage);
    autosnap_checkpoint();
    dowait();
  }
  setkeys(false);
  if (holdpage) {
    copy_between_pages(holdpage, vpage);
    free_page(holdpage);
    // 0 stands for no held page, here and in subclasses that test holdpage.
    holdpage = 0;
  }
  // The rows are gone once event_loop returns, so a subclass must keep its result in members of
  // its own.
  clear_items();
  running = 0;
}

void ModularMenu::draw() {
  draw_underlays();
  int x = 4, y = 4;
  const int pw = page_width(), ph = page_height();
  if (!floating) {
    if (!title.empty()) {
      wrapped_text_draw(title, 4, 4, uilook[kUiText], vpage, pw - 8, true, 0);
      y += textsize(title, pw - 8).h + 4;
    }
  } else {
    std::vector<BasicMenuItem> items;
    for (const std::string& caption : menu) items.push_back(BasicMenuItem{caption});
    const XYPair title_size = title.empty() ? XYPair{} : textsize(title, pw - 20);
    if (!title.empty()) state.autosize_ignore_pixels = title_size.h + 14;
    calc_menustate_size(state, menuopts, XYPair{0, 0}, vpage, &items);
    const int w = std::max(state.rect.wide, 80);
    x = (pw - w) / 2;
    // The list sits below centre to leave room for the title box: on a 200-pixel page with a list
    // 80 high and a title 10 high, y is 60 + 5 + 8 = 73.
    y = (ph - state.rect.high) / 2 + title_size.h / 2 + 8;
    edgeboxstyle(x - 5, y - 5, w + 10, state.rect.high + 10, 1, vpage);
    if (!title.empty()) {
      const int tx = (pw - title_size.w) / 2, ty = y - 5 - title_size.h - 6;
      edgeboxstyle(tx - 6, ty - 3, title_size.w + 12, title_size.h + 6, 1, vpage);
      wrapped_text_draw(title, tx, ty, uilook[kUiText], vpage, pw - 20, true, 0);
    }
  }
  if (!menu.empty()) {
    std::vector<std::string> captions;
    captions.reserve(menu.size());
    for (const std::string& caption : menu) {
      int32_t pos = 0;
      // Matches are marked in copies, because select_by_typing_search needs the captions in menu
      // without the highlighting.
      captions.push_back(selectst.query.empty() ? caption
                                                : highlight_typed_match(caption, selectst.query, pos));
    }
    standardmenu(captions, state, shaded, x, y, vpage, menuopts);
  }
  if (!tooltip.empty()) {
    const XYPair size = textsize(tooltip, pw);
    draw_text_on_box(tooltip, 4, ph - 2 - size.h, uilook[kUiText], vpage, true);
  }
  draw_overlays();
}
