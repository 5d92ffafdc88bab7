// The quit confirmation: the party leader walks left towards "Yes" or right
// towards "No"; walking far enough, or confirming past the threshold, decides.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "backends/input_state.h"
#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "game/map_screen.h"
#include "game/walkabouts.h"
#include "gamedata/needs_game.h"
#include "gfx/blit.h"
#include "gfx/fades.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/menu_activate.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/party_screen_loop.h"
#include "menus/modal_keys.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"

namespace {

// Runs a modal loop over a copy of the current page, redrawing the box, the leader's walkabout and
// the two answers on top of it each tick. The signed offset p is both the leader's place and the
// answer: below zero leans to Yes, above zero to No. Arrow keys or the mouse move p, and the loop
// ends on a cancel, a long enough walk, a confirmation or a mouse release. Only an exit with quit
// set raises quit_game_request and fades out; the others fall through to the same cleanup.
constexpr int kUIMenuItem = 1, kUISelected = 3, kUISelectedFlash = 4, kUIText = 13;
constexpr int kUIFadeoutQuit = 46;
constexpr int kBoxStylePlusOne = 15;   // box style 14
constexpr int kDirRight = 1, kDirDown = 2, kDirLeft = 3;

bool held(int code) { return (keyval(code) & kKeyHeld) != 0; }

}  // namespace

void verify_quit() {
  const std::string title = readglobalstring(55, "Quit Playing?", 20);
  const std::string yes = readglobalstring(57, "Yes", 10);
  const std::string no = readglobalstring(58, "No", 10);
  const int holdpage = allocatepage();
  copy_between_pages(vpage, holdpage);
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();

  const Frame* screen = vpage_frame(vpage);
  const int32_t sw = screen ? screen->w : 320, sh = screen ? screen->h : 200;
  const int32_t cx = sw / 2, cy = sh / 2;
  const int32_t w = std::min(sw - 6, 200);
  Slice* walkabout = herow[0].sl;
  Slice* sprite = walkabout ? LookupSlice(SL_SPRITE, walkabout) : nullptr;
  // 42 is also what a sprite 20 high gives (20 + 22), so smaller sprites and a missing one share
  // that height.
  int32_t h = 42;
  if (!sprite) showbug("verify_quit: null slice");
  else if (sprite->Height >= 20) h = sprite->Height + 22;
  // Both scale with the box: at w = 200 the limit is 50 and the threshold 20. A leader moving 4 a
  // tick passes the limit after 13 ticks, at 52.
  const int32_t limit = w / 4, threshold = w / 10;
  const int32_t step = std::max<int32_t>(2, leader_walk_speed());
  const int32_t box_top = cy - 5 - h / 2;
  int32_t p = 0, facing = kDirDown, anim = 0;
  bool quit = false, tog = false;

  while (true) {
    party_screen_tick_start();
    tog = !tog;
    if (game_cancel_key() || modal_dialog_unanswerable()) break;
    // Both tests are strict, so standing exactly on the limit does not decide by itself. The sign
    // of p then picks the answer.
    if (std::abs(p) > limit || (std::abs(p) > threshold && (keyval(ccUse) & kKeyNewPress))) {
      quit = p < 0;
      break;
    }
    // With both keys held the steps cancel out and the leader faces right.
    const bool left = held(ccLeft), right = held(ccRight);
    if (left) {
      facing = kDirLeft;
      p -= step;
    }
    if (right) {
      facing = kDirRight;
      p += step;
    }
    if (mouse_menus_on() && !left && !right) {
      if (MouseInfo* mouse = readmousestate()) {
        const XYPair at{mouse->x, mouse->y};
        // The two mouse areas leave a gap of twice the threshold in the middle: at w = 200 each is
        // 80 wide with 40 between them.
        const int32_t half = w / 2 - threshold;
        bool done = false;
        if (rect_contains_point({cx - w / 2, box_top, half, h}, at)) {
          // Clamping to the limit keeps hovering alone from deciding, as the test above needs p
          // beyond it; a button release must follow.
          p = std::max(-limit, p - 5);
          facing = kDirLeft;
          if ((mouse->release & 1) && p < 1) quit = done = true;
        } else if (rect_contains_point({cx + threshold, box_top, half, h}, at)) {
          p = std::min(limit, p + 5);
          facing = kDirRight;
        }
        if (done || (mouse->release & 3)) break;
      }
    }

    copy_between_pages(holdpage, vpage);
    centered_box(cx, cy - 5, w, h, kBoxStylePlusOne, vpage);
    if (walkabout) {
      // special_slice_ticks gives the last tick's index, not a count: two frames of two ticks give
      // 3, so anim runs 0, 1, 2, 3 and wraps.
      const int32_t most = special_slice_ticks(walkabout, facing);
      anim = anim >= most ? 0 : anim + 1;
      set_walkabout_frame(walkabout, facing, wt_anim_ticks_divmod(anim).quot);
      drawsliceat(walkabout, cx + p - 10, cy + h / 2 - 31, 20, 20, vpage, true);
    }
    edgeprint(title, cx - textwidth(title, 1) / 2, cy - h / 2 + 1, uilook[kUIText], vpage);
    const int flash = uilook[tog ? kUISelectedFlash : kUISelected];
    edgeprint(yes, cx - w / 2 + 10, cy - 4, p < -threshold ? flash : uilook[kUIMenuItem], vpage);
    edgeprint(no, cx + w / 2 - 10 - textwidth(no, 1), cy - 4, p > threshold ? flash : uilook[kUIMenuItem],
              vpage);
    setvispage(vpage);
    dowait();
  }

  if (quit) {
    quit_game_request = true;
    fadeout_to_master_colour(uilook[kUIFadeoutQuit], 500);
  }
  free_page(holdpage);
  setkeys();
}
