// The touch keyboard command and the on-screen gamepad, in this process: the
// keyboard takes the pad's place, so the pad is hidden first and the mark
// that says it is shown is cleared with it. The display update after the
// keyboard, and every tick's after that, then starts from the truth.
#include <gtest/gtest.h>

#include "fixtures/script_assembler.h"
#include "game/walkabouts.h"
#include "gfx/gfxio.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;

namespace {

int hides = 0, shows = 0;

}  // namespace

TEST(TouchKeyboardPad, TheKeyboardHidesThePadAndClearsItsMark) {
  auto* const saved_hide = io_hide_virtual_gamepad;
  auto* const saved_show = io_show_virtual_gamepad;
  io_hide_virtual_gamepad = [] { ++hides; };
  io_show_virtual_gamepad = [] { ++shows; };
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.root = do_({cmd(599, {n(4), n(10)})});
  set.scripts.push_back(s);
  {
    ScriptEnv env(set);
    virtual_gamepad_shown = true;   // as the main loop left it
    env.run(1);
    EXPECT_FALSE(virtual_gamepad_shown);
    EXPECT_EQ(hides, 1);
    // The next tick's update: the pad is already hidden, nothing to do.
    update_virtual_gamepad_display();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(shows, 0);   // no platform here wants the pad
    EXPECT_FALSE(virtual_gamepad_shown);
  }
  io_hide_virtual_gamepad = saved_hide;
  io_show_virtual_gamepad = saved_show;
}
