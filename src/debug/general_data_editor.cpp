/*
 * Edits the words of an integer array in place, tick by tick, until the cancel key or an
 * unanswerable dialog ends it. edit_general_data_array runs the loop and draws; the position lives
 * in a GeneralDataEditor, which general_data_editor_keys changes and general_data_editor_rows
 * turns into text. Keys are handled before the rows are built, so a tick shows its own changes.
 * Edits go straight into the caller's array, and leaving does not undo them.
 */
#include "debug/general_data_editor.h"

#include <algorithm>
#include <span>

#include "backends/input_state.h"
#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "core/needs_gamedata.h"
#include "core/needs_game.h"
#include "debug/checkpoint.h"
#include "debug/debug_tools.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/modal_keys.h"

namespace {

// Bits 0 to 15: the keys "0" to "9", then "A" to "F".
constexpr int kBitKeys[16] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 30, 48, 46, 32, 18, 33};
constexpr int kUIMenuItem = 1, kUISelected = 3, kUISelectedFlash = 4, kUISelectedDisabled = 5,
              kUIText = 13;

int ui_colour(int k) { return k >= 0 && size_t(k) < uilook.size() ? uilook[size_t(k)] : 0; }
bool pressed(int sc) { return keyval(sc) & 2; }

}  // namespace

void general_data_editor_keys(GeneralDataEditor& ed, std::vector<int32_t>& array) {
  // An empty array would make upper -1, and std::clamp needs a lower bound that does not exceed
  // the upper one.
  if (array.empty()) return;
  if (pressed(scUp)) ed.row = std::max(ed.row - 1, 0);
  if (pressed(scDown)) ed.row = std::min(ed.row + 1, 2);
  const int32_t upper = int32_t(array.size()) - 1;
  ed.element = std::clamp(ed.element, 0, upper);
  if (ed.row == 0) {
    int_value_grabber(ed.element, 0, upper);
  } else if (ed.row == 1) {
    // Clamps a copy: a word outside the range, say 70000, is offered as 32767 but stays as it is
    // until the grabber reports a change.
    int32_t value = std::clamp(array[size_t(ed.element)], -32768, 32767);
    if (int_value_grabber(value, -32768, 32767)) array[size_t(ed.element)] = value;
  } else {
    std::span<int32_t> words(array);
    for (int bit = 0; bit < 16; ++bit)
      if (pressed(kBitKeys[bit]))
        setbit(words, ed.element, bit, readbit(words, ed.element, bit) ? 0 : 1);
  }
}

std::vector<std::string> general_data_editor_rows(const GeneralDataEditor& ed,
                                                  const std::vector<int32_t>& array,
                                                  const std::string& name) {
  // An element outside the array shows as 0 instead of being read.
  const int32_t value = ed.element >= 0 && size_t(ed.element) < array.size() ? array[size_t(ed.element)] : 0;
  std::string bits;
  // Lowest bit first, the same order as the key legend drawn under the row: 5 gives
  // 1010000000000000.
  for (int bit = 0; bit < 16; ++bit) bits += (value >> bit) & 1 ? '1' : '0';
  return {name + "(" + std::to_string(ed.element) + ")", "value = " + std::to_string(value), bits};
}

void edit_general_data_array(std::vector<int32_t>& array, const std::string& name) {
  GeneralDataEditor ed;
  enter_palette_override();
  setkeys();
  for (;;) {
    setwait(speedcontrol);
    setkeys();
    ed.blink = !ed.blink;
    if (game_cancel_key() || modal_dialog_unanswerable()) {
      restore_post_flash_palette();
      // The key that closed the editor is used up: the map screen, which
      // goes on in this tick, must not open its menu on it too.
      setkeys();
      return;
    }
    general_data_editor_keys(ed, array);

    clear_page(vpage, 0);
    Frame* page = vpage_frame(vpage);
    // Without a page the centre is that of a 320x200 screen.
    const int cx = page ? page->w / 2 : 160, cy = page ? page->h / 2 : 100;
    auto centred = [&](const std::string& text, int top, int colour) {
      edgeprint(text, cx - textwidth(text) / 2, top, colour, vpage);
    };
    centred("DEBUG MODE", cy - 50, ui_colour(kUIText));
    centered_box(cx, cy, 140, 60, 1, vpage);
    const std::vector<std::string> rows = general_data_editor_rows(ed, array, name);
    for (int r = 0; r < 3; ++r) {
      const int colour = r == ed.row ? ui_colour(ed.blink ? kUISelected : kUISelectedFlash) : ui_colour(kUIMenuItem);
      centred(rows[size_t(r)], cy - 20 + r * 10, colour);
    }
    centred("0123456789ABCDEF", cy + 10, ui_colour(kUISelectedDisabled));
    // The page just drawn becomes dpage and is shown, while the next tick clears and draws the
    // other one.
    std::swap(vpage, dpage);
    setvispage(dpage);
    autosnap_checkpoint();
    dowait();
  }
}
