// The player: "quendaro-game [options] [game]".
#include <cstdint>

#include "backends/display_startup.h"
#include "backends/window_settings.h"
#include "core/early_setup.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "gfx/gfxio.h"

namespace {

// Until games can be played, the player shows a cleared page and waits for
// ESC or the window's close button. Without a real window (SDL's dummy
// driver, a back end without one) nobody could press a key, so it presents
// once and ends.
void show_until_closed() {
  if (!display_is_up) return;
  clear_page(vpage, -1);
  setvispage(vpage, false);
  if (!display_has_window()) return;
  for (;;) {
    setwait(55, 0);
    int32_t keys[128] = {};
    GFX_ENTER(io_pollkeyevents());
    GFX_ENTER(io_keybits(keys));
    if ((keys[1] & 3) || getquitflag()) break;   // scancode 1: ESC
    if (dowait()) setvispage(vpage, true);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  init_locale();
  start_up_sequence(argc, argv);
  show_until_closed();
  exitprogram(false, 0);
}
