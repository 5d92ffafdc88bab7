// The spells screen's controls: keys and the mouse in the list of spell
// lists (focus 0) and in the grid of spells (focus 1).
#include <algorithm>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "gfx/blit.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/spells_screen.h"

namespace {

// Bits of the mouse's buttons and release masks; joined with |, they let a click into the spell
// box work with either button.
constexpr int kLeft = 1, kRight = 2;
// These boxes repeat what spells_menu_paint draws from centres: 308 by 96 around 160, 134 starts
// at 160 - 154 = 6 and 134 - 48 = 86. Change both together, or clicks miss what is drawn.
constexpr RectType kSpellBox{6, 86, 308, 96};
constexpr RectType kListBox{14, 20, 84, 60};
constexpr RectType kNameBox{106, 28, 200, 17};

void next_hero(SpellsMenuState& state, int step) {
  state.hero = loop_active_party_slot(state.hero, step);
  menu_sound(gen[175]);
  spells_menu_refresh_hero(state);
}

// The row of the list of lists under the pointer (0..list_count), -1 none.
int list_row_at(const SpellsMenuState& state, XYPair at) {
  if (!rect_contains_point(kListBox, at)) return -1;
  // The row at list_count is the exit row, hence <=.
  for (int row = 0; row <= state.list_count; ++row)
    if (rect_contains_point(RectType{16, 25 + 10 * row, 128, 10}, at)) return row;
  return -1;
}

// The exit row is told by its list of -1; a nonzero quit ends the screen's loop.
void list_use(SpellsMenuState& state) {
  if (state.lists[state.list_cursor].list >= 0) {
    menu_sound(gen[173]);
    state.focus = 1;
    state.spell_cursor = 0;
  } else {
    state.quit = -1;
  }
}

}  // namespace

int32_t spells_menu_cell_at_mouse() {
  if (!readmousestate()) return -1;
  const XYPair at = menu_mouse_pos();
  // Cells are 96 wide but 104 apart, so the gaps between columns answer -1. Cell 7 is column 1,
  // row 2, at 116, 106.
  for (int i = 0; i < 24; ++i)
    if (rect_contains_point(RectType{12 + 104 * (i % 3), 90 + 8 * (i / 3), 96, 8}, at)) return i;
  if (rect_contains_point(RectType{9, 171, 96, 8}, at)) return 24;
  return -1;
}

void spells_menu_list_controls(SpellsMenuState& state) {
  if (game_cancel_key()) {
    state.quit = -1;
    return;
  }
  const int step = keyval(-5) > 1 ? 1 : keyval(-4) > 1 ? -1 : 0;
  if (step) next_hero(state, step);
  int32_t top = 0;
  usekey_cursor_sound(-2, -3);
  if (handle_menu_cursor(state.list_cursor, top, 0, state.list_count, 5, -2, -3) &&
      state.lists[state.list_cursor].list >= 0)
    spells_menu_refresh_list(state);
  bool use = game_use_key();
  if (mouse_menus_on()) {
    const MouseInfo& mouse = *readmousestate();
    const XYPair at = menu_mouse_pos();
    // Returns at once, so that a use key pressed in the same tick doesn't reach list_use, which
    // would put the spell cursor back to 0.
    if ((mouse.release & (kLeft | kRight)) && rect_contains_point(kSpellBox, at)) {
      const int32_t cell = spells_menu_cell_at_mouse();
      state.focus = 1;
      state.spell_cursor = cell >= 0 ? cell : 0;
      return;
    }
    // Taken after the keys have moved the cursor, so the sound and refresh below answer to the
    // mouse alone.
    const int before = state.list_cursor;
    const int row = list_row_at(state, at);
    if ((mouse.buttons & kLeft) && row >= 0) state.list_cursor = row;
    if (mouse.release & kLeft) {
      if (rect_contains_point(kListBox, at)) {
        // While the left button is held the cursor follows the pointer, so a release normally
        // finds its row already current and uses it.
        if (row >= 0 && (row == state.list_cursor || row == state.list_count)) {
          state.list_cursor = row;
          use = true;
        }
      } else if (rect_contains_point(kNameBox, at)) {
        next_hero(state, 1);
      } else {
        state.quit = -1;
      }
    } else if ((mouse.release & kRight) && mouse.drag_dist <= 9) {
      if (row < 0) state.quit = -1;
      else state.list_cursor = row;
    }
    if (state.list_cursor != before) {
      menu_sound(gen[175]);
      if (state.lists[state.list_cursor].list >= 0) spells_menu_refresh_list(state);
    }
    if (state.quit) return;
  }
  if (use) list_use(state);
}

void spells_menu_controls(SpellsMenuState& state) {
  // After a successful cast this tick skips keys and mouse and goes straight to casting the same
  // spell again.
  bool use = state.use_again != 0;
  if (!state.use_again) {
    if (game_cancel_key()) {
      state.focus = 0;
      menu_sound(gen[174]);
    }
    int& c = state.spell_cursor;
    const int before = c;
    // Up from the top row goes to the cancel cell, 24, and down from there to cell 0. Down from 22
    // would give 25, which min brings to 24.
    if (keyval(-2) > 1) c = c - 3 < 0 ? 24 : c - 3;
    if (keyval(-3) > 1) c = c == 24 ? 0 : std::min(c + 3, 24);
    if (c < 24) {
      // Left and right wrap inside a row of three: 3 goes left to 5, and 5 goes right to 3. The
      // cancel cell has no neighbours.
      if (keyval(-4) > 1) c = c % 3 == 0 ? c + 2 : c - 1;
      if (keyval(-5) > 1) c = c % 3 == 2 ? c - 2 : c + 1;
      if (keyval(73) > 1) c = c % 3;
      if (keyval(81) > 1) c = c % 3 + 21;
    }
    if (c != before) menu_sound(gen[175]);
    // The cancel key has given the focus back to the list; without this return the same tick could
    // still cast.
    if (state.focus != 1) return;
    if (game_use_key()) use = true;
    if (mouse_menus_on()) {
      const MouseInfo& mouse = *readmousestate();
      const XYPair at = menu_mouse_pos();
      const int mouse_before = c;
      const int32_t cell = spells_menu_cell_at_mouse();
      if (mouse.release & kLeft) {
        if (rect_contains_point(kSpellBox, at)) {
          if (cell >= 0) {
            // A click on another spell only moves the cursor there; a second click casts it. The
            // cancel cell acts on the first click.
            if (cell == c || cell == 24) use = true;
            c = cell;
          }
        } else if (rect_contains_point(kListBox, at)) {
          state.focus = 0;
        } else if (rect_contains_point(kNameBox, at)) {
          state.focus = 0;
          next_hero(state, 1);
        } else {
          state.quit = -1;
        }
      } else if ((mouse.release & kRight) && mouse.drag_dist <= 9) {
        if (cell < 0) state.focus = 0;
        else c = cell;
      }
      if (c != mouse_before) menu_sound(gen[175]);
      if (state.focus != 1 || state.quit) return;
    }
  }
  if (!use) return;
  // The cursor may have moved in this tick, so the screen is painted anew before the cast puts its
  // target picker up.
  if (state.page >= 0) {
    if (state.holdpage >= 0) copy_between_pages(state.holdpage, vpage);
    spells_menu_paint(state);
  }
  spells_menu_cast(state);
}
