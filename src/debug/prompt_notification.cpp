// The notification box: a message over the current screen that waits for a
// key.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"

namespace {
// Messages that report on messages can recurse (an error while showing an
// error); beyond this depth the report goes to the error screen instead.
constexpr int kMaxNesting = 5;
int nesting = 0;
constexpr int kCursorDefault = -2;
constexpr int kNewPress = 4;
}  // namespace

int notification(const std::string& message, bool shrink) {
  if (nesting >= kMaxNesting) {
    showbug("notification() reentered excessively, with message:\n" + message);
    return 0;
  }
  ++nesting;
  // The log keeps every message shown, for runs that nobody watches.
  debugline("notification: " + message);
  if (!graphics_layer_up() || !vpage_frame(vpage)) {
    // Before any display exists (or after it has gone) there is nothing to
    // show the box on: the console has the message too, and no key is waited for.
    std::fprintf(stderr, "%s\n", message.c_str());
    --nesting;
    return 0;
  }
  enter_palette_override();
  const int cursor = getcursorvisibility();
  setcursorvisibility(kCursorDefault);

  int key = 0;
  const int page = duplicate_page(vpage);
  if (Frame* dest = vpage_frame(page)) {
    const int wrap = std::min(dest->w - 20, 450);
    bare_textbox(message, -1, page, rel_centre, wrap, shrink);
    setvispage(page, false);
    key = wait_for_any_key(false, kNewPress, true);
    free_page(page);
  }

  restore_post_flash_palette();
  setcursorvisibility(cursor);
  --nesting;
  return key;
}
