// The gamepad keyboard: a grid of characters driven by the directions,
// confirm and cancel codes of an ArrowSet.
#include <algorithm>
#include <string>
#include <vector>

#include "backends/gamepad_settings.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/xypair.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "script/needs_backends.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/text_slice.h"
#include "menus/modal_keys.h"

namespace {

// 91 characters, 13 to a row, 7 rows.
const std::string kCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz 1234567890"
    "',.;:?!@#$%^&*~_+-=()[]{}<>/";
constexpr int kColumns = 13;
constexpr int kRows = 7;
// UI colour n is written as -1 - n, so colour 7 is -8.
constexpr int32_t kUi0 = -1;
constexpr int32_t kUi1 = -2;
constexpr int32_t kUi7 = -8;
constexpr int32_t kUi8 = -9;
constexpr int kDelHighlightFrames = 5;

// Code 0 means that nothing is bound, so it is rejected before the key lookup.
bool fires(int32_t code) { return code != 0 && keyval(code) > 1; }

Slice* rect(Slice* parent, int x, int y, int w, int h, int32_t bgcol, int32_t style = -1) {
  RectangleSliceData dat;
  dat.bgcol = bgcol;
  dat.style = style;
  Slice* s = NewRectangleSlice(parent, dat);
  s->X = x;
  s->Y = y;
  s->Width = w;
  s->Height = h;
  return s;
}

Slice* text(Slice* parent, const std::string& s, int x, int y, int32_t col) {
  TextSliceData dat;
  dat.s = s;
  dat.col = col;
  Slice* t = NewTextSlice(parent, dat);
  t->X = x;
  t->Y = y;
  return t;
}

// Alignment 1 is the centre on both axes; build_pad uses 2 for the right-hand side.
void centre_child(Slice* s) {
  s->AlignHoriz = s->AnchorHoriz = 1;
  s->AlignVert = s->AnchorVert = 1;
}

struct Pad {
  Slice* root = nullptr;
  Slice* cursor = nullptr;
  Slice* del = nullptr;
  Slice* done = nullptr;
  Slice* entry = nullptr;
};

// Builds the slice tree and returns pointers to the parts that change each tick. The root has no
// parent, so the caller has to draw it and delete it; the other pointers are parts of that tree
// and end with it.
Pad build_pad(int32_t max_length) {
  Pad pad;
  pad.root = NewSlice(nullptr);
  pad.root->Protect = 1;
  pad.root->Fill = 1;
  Slice* box = rect(pad.root, 0, 10, 210, 80, kUi0, 0);
  box->AlignHoriz = box->AnchorHoriz = 1;
  Slice* grid = rect(box, 20, 5, 130, 70, kUi0);
  pad.cursor = rect(grid, 0, 0, 10, 10, kUi7);
  // Cells are 10 pixels square, filled row by row: index 29, the "d", goes to column 3 and row 2,
  // at 30, 20.
  for (int i = 0; i < int(kCharacters.size()); ++i)
    text(grid, kCharacters.substr(size_t(i), 1), (i % kColumns) * 10, (i / kColumns) * 10, kUi1);
  Slice* column = NewSlice(box);
  column->Width = 48;
  column->Height = 50;
  column->X = -10;
  column->Y = 15;
  column->AlignHoriz = column->AnchorHoriz = 2;
  pad.del = rect(column, 0, 0, 40, 12, kUi0);
  centre_child(text(pad.del, "DEL", 0, 0, kUi1));
  pad.done = rect(column, 0, 20, 40, 12, kUi0);
  centre_child(text(pad.done, "DONE", 0, 0, kUi1));
  // Eight pixels a character plus a margin, up to the screen width: a limit of 10 gives 100, while
  // 40 would give 340 and is cut to 320. A limit of -1 means no limit.
  const int width = max_length == -1 ? 320 : std::min(max_length * 8 + 20, 320);
  Slice* entry_box = rect(box, 0, -4, width, 20, kUi0, 0);
  entry_box->AlignHoriz = entry_box->AnchorHoriz = 1;
  pad.entry = text(entry_box, "", 0, 0, 0);
  centre_child(pad.entry);
  return pad;
}

// Player -1 takes the default ArrowSet, 0 to 3 that gamepad's own. Other numbers are logged and
// also get the default, so the keyboard still opens.
ArrowSet arrowset_for_player(int32_t player) {
  if (player == -1) return ArrowSet{};
  if (player >= 0 && player <= 3) return arrowset_for_multiplayer_gamepad(player);
  debug("WARNING: gamepad_virtual_keyboard: can't get arrowset for multi_player " +
        std::to_string(player));
  return ArrowSet{};
}

}  // namespace

std::string gamepad_virtual_keyboard(const std::string& default_text, int32_t max_length,
                                     int32_t player) {
  debugline("gamepad_virtual_keyboard player=" + std::to_string(player));
  const ArrowSet a = arrowset_for_player(player);
  debugline("ArrowSet " + std::to_string(a.up) + "," + std::to_string(a.right) + "," +
            std::to_string(a.down) + "," + std::to_string(a.left) +
            " confirm=" + std::to_string(a.confirm[0]) + " cancel=" + std::to_string(a.cancel[0]));
  std::string entered = default_text;
  // Returns the default text before any page or slice is created, so there is nothing to release.
  if (modal_waits_unattended()) return entered;

  const int background = duplicate_page(vpage);
  Pad pad = build_pad(max_length);
  int x = 0, y = 0;
  bool on_done = false;
  bool blink = false;
  int del_highlight = 0;
  auto room = [&] { return max_length == -1 || int32_t(entered.size()) < max_length; };
  auto delete_last = [&] {
    // pop_back on an empty string is undefined behaviour, hence the test.
    if (!entered.empty()) entered.pop_back();
  };

  while (true) {
    setwait(17);
    setkeys(false);
    blink = !blink;
    // Leaving this way returns the text typed so far, not the default text.
    if (getquitflag() || modal_dialog_unanswerable()) break;
    // Cancel works as a backspace from anywhere on the pad and does not close the keyboard.
    if (fires(a.cancel[0]) || fires(a.cancel[1])) {
      delete_last();
      del_highlight = kDelHighlightFrames;
    }
    bool finished = false;
    // Runs before the movement below, so it acts on the cell the player last saw lit. The break
    // limits it to one action a tick, even if two confirm codes fire together.
    for (int32_t code : a.confirm) {
      if (!fires(code)) continue;
      // Column -1 is the pair of buttons beside the grid, where on_done tells DONE from DEL.
      if (x == -1) {
        if (on_done) finished = true;
        else delete_last();
      } else {
        const int i = y * kColumns + x;
        if (i < int(kCharacters.size()) && room()) entered += kCharacters[size_t(i)];
      }
      break;
    }
    if (finished) break;
    // Up and down swap the two buttons. The grid row in y is kept, so leaving the buttons returns
    // to the same row, at column 0 or 12.
    if (x == -1) {
      if (fires(a.up) || fires(a.down)) on_done = !on_done;
      if (fires(a.right)) x = 0;
      else if (fires(a.left)) x = kColumns - 1;
    } else {
      if (fires(a.up)) y = wrap_step_in_range(y, 0, kRows - 1, -1);
      if (fires(a.down)) y = wrap_step_in_range(y, 0, kRows - 1, 1);
      // The range starts at -1, so the button column is part of the wrap: left from 0 reaches the
      // buttons, and left again reaches column 12.
      if (fires(a.left)) x = wrap_step_in_range(x, -1, kColumns - 1, -1);
      else if (fires(a.right)) x = wrap_step_in_range(x, -1, kColumns - 1, 1);
    }

    const int32_t lit = blink ? kUi7 : kUi8;
    pad.cursor->X = x * 10;
    pad.cursor->Y = y * 10;
    SliceSetVisible(pad.cursor, x != -1);
    ChangeRectangleSlice(pad.cursor, -2, lit);
    // DEL also lights up after a cancel press, to show what that key did.
    ChangeRectangleSlice(pad.del, -2, (x == -1 && !on_done) || del_highlight > 0 ? lit : kUi0);
    ChangeRectangleSlice(pad.done, -2, x == -1 && on_done ? lit : kUi0);
    // Counted down after use, so a value of 5 lights DEL for five ticks, including the one of the
    // press.
    if (del_highlight > 0) --del_highlight;
    ChangeTextSlice(pad.entry, entered);
    Frame* bg = vpage_frame(background);
    Frame* dest = vpage_frame(vpage);
    // The saved screen is painted first, which removes the pad and text of the tick before.
    if (bg && dest) frame_draw(bg, nullptr, 0, 0, false, dest);
    DrawSlice(pad.root, vpage);
    setvispage(vpage);
    dowait();
  }

  // Every way out of the loop is a break, so the page and the slice tree are released here in all
  // cases.
  free_page(background);
  DeleteSlice(&pad.root, 0);
  return entered;
}
