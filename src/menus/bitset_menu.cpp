// The bit-set editor: a modal list of options, each a circle that is
// filled when the option is on.
#include "menus/bitset_menu.h"

#include <algorithm>
#include <cstdio>

#include "backends/keyqueries.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/list_menus.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "menus/needs_debug.h"

namespace {

constexpr int kCancel = -9, kLeft = -4, kRight = -5;
constexpr int kF1 = 59, kDelete = 83, kBackspace = 14, kComma = 51, kPeriod = 52;
constexpr int kUiMenuItem = 1, kUiDisabled = 2, kUiSelected = 3;
constexpr int32_t kUiTextCode = -14;   // UI colour 13 "Text"
// Relative x: 12 pixels in, clamped so the end of a long caption stays on
// the page.
constexpr int32_t kClampedCaptionX = 181800012;

bool fires(int code) { return keyval(code) > 1; }

// A caption made only of # characters comes out empty.
std::string shown_caption(const std::string& caption) {
  size_t start = caption.find_first_not_of('#');
  if (start == std::string::npos) return "";
  return caption.substr(start);
}
// The mark is looked for after the # prefix is stripped, so "##!Name" counts as inverted too.
bool inverted(const BitsetItem& item) { return shown_caption(item.caption).starts_with("!"); }

// Gives the state the player sees, not the raw bit: for an inverted item a clear bit yields true.
bool option_on(std::span<const int32_t> bits, int word_offset, const BitsetItem& item) {
  const bool set = readbit(bits, word_offset, item.bit) != 0;
  return inverted(item) ? !set : set;
}

void draw_rows(const std::vector<const BitsetItem*>& rows, std::span<const int32_t> bits,
               int word_offset, MenuState& state, const std::string& title,
               const std::string& back_caption, bool show_numbers, int y0, int page) {
  clear_page(page);
  draw_fullscreen_scrollbar(state, 0, page, 2);
  Frame* dest = vpage_frame(page);
  const int page_w = dest ? dest->w : get_resolution().w;
  if (!title.empty()) {
    const int w = textwidth(title, 1);
    edgeprint(title, (page_w - w) / 2, 4, uilook[kUiMenuItem], page);
  }
  const int spacing = std::max(state.spacing, 1);
  // The range is inclusive at both ends and stops at state.last, which keeps rows[r] in bounds.
  // Row -1 has no entry in rows and must be handled before the lookup.
  for (int r = state.top; r <= std::min(state.last, state.top + state.size); ++r) {
    const int y = y0 + (r - state.top) * spacing;
    if (r == -1) {
      textcolor(menu_item_color(state, r, false, false, 0, 0, -2, -3), 0);
      printstr(back_caption, 4, y, page);
      continue;
    }
    const BitsetItem& item = *rows[size_t(r)];
    std::string caption = shown_caption(item.caption);
    if (item.bit < 0) {
      textcolor(menu_item_color(state, r, false, true, kUiTextCode, 0, -2, -3), 0);
      printstr(caption, 12, y, page);
      continue;
    }
    const bool on = option_on(bits, word_offset, item);
    // The on state was taken from item.caption, so the mark can be cut from this copy. It must go
    // before the number is put in front, because it is matched only at the start.
    if (caption.starts_with("!")) caption.erase(0, 1);
    if (show_numbers) {
      char number[16];
      std::snprintf(number, sizeof number, "%2d ", item.bit);
      caption = number + caption;
    }
    if (dest) ellipse(dest, 8, y + 3, 3, uilook[kUiDisabled], on ? uilook[kUiSelected] : -1);
    // Only the row under the cursor is shifted to bring the end of a long caption into view; the
    // measured width includes the number prefix.
    const int x = r == state.pt ? resolve_rel_coord(kClampedCaptionX, page_w, textwidth(caption))
                                : 12;
    textcolor(menu_item_color(state, r, !on, false, 0, 0, -2, -3), 0);
    printstr(caption, x, y, page);
  }
}

}  // namespace

int bitset_menu(std::span<int32_t> bits, int word_offset, const std::vector<BitsetItem>& items,
                const std::string& help_key, int32_t& cursor, bool return_on_change,
                const std::string& title, const std::string& back_caption, bool show_numbers,
                bool show_hidden) {
  // These point into items, so the caller's vector must not change while the editor runs.
  std::vector<const BitsetItem*> rows;
  for (const BitsetItem& item : items)
    if (show_hidden || !item.caption.starts_with("##")) rows.push_back(&item);
  // Indexed from the back row (-1).
  std::vector<int32_t> selectable{1};
  // Row r is therefore found at selectable[r + 1]: a heading followed by one option gives 1, 0, 1.
  for (const BitsetItem* item : rows) selectable.push_back(item->bit >= 0 ? 1 : 0);

  // A title is printed at y 4, so the rows start lower to leave it room.
  const int y0 = title.empty() ? 4 : 16;
  MenuState state;
  state.active = -1;
  state.first = -1;
  state.last = int32_t(rows.size()) - 1;
  // A cursor beyond either end starts on the nearest row. With no rows, last is -1 and only the
  // back row remains.
  state.pt = std::clamp(cursor, state.first, state.last);
  state.top = state.first;
  state.autosize = -1;
  state.autosize_ignore_pixels = y0 + 2;
  const MenuOptions options;
  calc_menustate_size(state, options, XYPair{0, 0}, vpage, nullptr);

  // Nobody can answer: the editor is cancelled before it opens.
  if (modal_dialog_unanswerable()) return 0;
  // From here on every exit is a break out of the loop, so that the pushed state is popped and
  // cursor is written back.
  push_gfxio_state();
  int result = 0;
  while (true) {
    setwait(55);
    setkeys();
    // Leaving here or by the cancel key returns 0 but undoes nothing: bits already holds the
    // changes made so far.
    if (getquitflag() || modal_dialog_unanswerable()) break;
    state.tog ^= 1;
    if (fires(kCancel)) break;
    if (!help_key.empty() && fires(kF1)) show_help_viewer(help_key);
    handle_menu_cursor(state, selectable);

    const int row = state.pt;
    // The back row is tested first because its row is -1, which must not reach rows[row] in the
    // other branch.
    if (row < 0 || !selectable[size_t(row + 1)]) {
      if (enter_space_use_or_click(state)) {
        result = 1;
        break;
      }
    } else {
      const BitsetItem& item = *rows[size_t(row)];
      enum { kNone, kOff, kOn } decided = kNone;
      // Later tests override earlier ones, so right wins over delete when both fire in the same
      // tick.
      if (fires(kDelete) || fires(kBackspace)) decided = kOff;
      if (fires(kLeft) || fires(kComma)) decided = kOff;
      if (fires(kRight) || fires(kPeriod)) decided = kOn;
      // Confirming toggles, whatever left or right said.
      if (enter_space_use_or_click(state))
        decided = option_on(bits, word_offset, item) ? kOff : kOn;
      if (decided != kNone) {
        const bool on = decided == kOn;
        // The decision is about the shown state, so it is flipped back for an inverted item:
        // switching that on clears its bit.
        setbit(bits, word_offset, item.bit, inverted(item) ? !on : on);
        if (return_on_change) {
          result = 2;
          break;
        }
      }
    }

    calc_menustate_size(state, options, XYPair{4, y0}, dpage, nullptr);
    draw_rows(rows, bits, word_offset, state, title, back_caption, show_numbers, y0, dpage);
    // The page just drawn becomes the visible one, and the page shown until now is the next to be
    // drawn on.
    std::swap(vpage, dpage);
    setvispage(vpage);
    autosnap_checkpoint();
    dowait();
  }
  pop_gfxio_state();
  cursor = state.pt;
  return result;
}

int bitset_menu(std::span<int32_t> bits, int word_offset, const std::vector<std::string>& names,
                const std::string& help_key, int32_t& cursor, bool return_on_change,
                const std::string& title, const std::string& back_caption, bool show_numbers,
                bool show_hidden) {
  std::vector<BitsetItem> items;
  // Leaving out empty names does not renumber the rest: "A", "", "C" give rows 0 and 1 with bits 0
  // and 2. The cursor counts rows, not bits.
  for (size_t i = 0; i < names.size(); ++i)
    if (show_hidden || !names[i].empty()) items.push_back(BitsetItem{int32_t(i), names[i]});
  return bitset_menu(bits, word_offset, items, help_key, cursor, return_on_change, title,
                     back_caption, show_numbers, show_hidden);
}

namespace {
// The order is part of the bit numbering, sixteen bits to an entry. Bit 37 is bit 37 mod 16 = 5 of
// entry 37 / 16 = 2, which is general data word 178.
constexpr int kPreferenceWords[] = {101, 177, 178, 222, 223, 224, 225};
}  // namespace

// The words are scattered through gen, so they are copied into one contiguous run for editing and
// stored once the editor closes. Its result is ignored, so changes are kept after a cancel as
// well.
void general_bitsets_menu(const std::vector<BitsetItem>& items, const std::string& help_key) {
  std::vector<int32_t> words;
  for (int w : kPreferenceWords) words.push_back(w < int(gen.size()) ? gen[size_t(w)] : 0);
  int32_t cursor = -1;
  bitset_menu(words, 0, items, help_key, cursor, false, "", "Previous Menu", false, false);
  // A word that gen is too short to hold was edited as 0 and is dropped here; gen is not grown.
  for (size_t i = 0; i < words.size(); ++i)
    if (kPreferenceWords[i] < int(gen.size())) gen[size_t(kPreferenceWords[i])] = words[i];
}

void general_bitsets_menu(const std::vector<std::string>& names, const std::string& help_key) {
  std::vector<BitsetItem> items;
  // Each bit number is fixed before empty names drop out, so a blank name keeps its bit reserved.
  for (size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty()) items.push_back(BitsetItem{int32_t(i), names[i]});
  general_bitsets_menu(items, help_key);
}
