/*
 * Brings up a 320 by 200, 8-bit screen on the headless back end for a test and takes it down
 * again. The constructor installs the back end first, then sets the resolution, pages and font,
 * and calls mode_setup before it resets input and loads the colours. The destructor puts back the
 * saved globals and uninstalls the back end last. A separate object replaces the pacing clock.
 */
#include "support/gfx_state_hooks.h"
#include "support/headless_screen.h"

#include <vector>

#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/mouse.h"
#include "backends/presentation.h"
#include "backends/quit_request.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/font.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "support/backends_state_hooks.h"
#include "support/headless_backend.h"

namespace test_support {

namespace {
// One set of saved values is shared by all HeadlessScreen objects, so two must not be alive at
// once: the second would overwrite what the first has to restore.
int32_t saved_speed = 0;
UIColors saved_uilook{};
BoxStyles saved_boxlook{};
double stepping_now = 0;
// Each reading moves time on by 0.1 seconds, so code that waits for time to pass gets there
// without sleeping.
double stepping_clock() { return stepping_now += 0.1; }
void no_sleep(int) {}
}  // namespace

EveryFramePresented::EveryFramePresented() { set_pacing_clock(stepping_clock, no_sleep); }
EveryFramePresented::~EveryFramePresented() { set_pacing_clock(nullptr, nullptr); }

HeadlessScreen::HeadlessScreen() {
  headless_backend_install();
  reset_gfxstate_for_tests();
  reset_presentation_state();
  resolution = XYPair{320, 200};
  vpage_bitdepth = 8;
  vpage = 0;
  dpage = 1;
  setquitflag(false);
  std::vector<int32_t> font;
  get_default_game_font(font);
  setfont(font);
  set_fallback_font(font);
  mode_setup();
  reset_input_state();
  reset_mouse_state();
  // Array index p belongs to player p + 1, so indexes 0 to 3 get the default keys of players 1 to
  // 4.
  for (int p = 0; p < 4; ++p) default_keybinds(real_input.keybinds[p], p + 1);
  saved_speed = use_speed_control;
  use_speed_control = 0;
  // Saved before DefaultUIColors fills both globals below.
  saved_uilook = uilook;
  saved_boxlook = boxlook;
  default_master_palette(master_palette);
  DefaultUIColors(master_palette, uilook, boxlook);
}

HeadlessScreen::~HeadlessScreen() {
  uilook = saved_uilook;
  boxlook = saved_boxlook;
  use_speed_control = saved_speed;
  setquitflag(false);
  gfx_entered = false;
  reset_gfxstate_for_tests();
  reset_font_module();
  headless_backend_uninstall();
}

}  // namespace test_support
