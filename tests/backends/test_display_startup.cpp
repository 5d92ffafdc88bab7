// The display layer's options, start-up, events and key names.
#include <gtest/gtest.h>

#include <string>

#include "backends/backend_choice.h"
#include "backends/display_startup.h"
#include "backends/events.h"
#include "backends/pacing.h"
#include "backends/presentation.h"
#include "backends/quit_request.h"
#include "backends/window_settings.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gfx.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/vpages.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"

namespace {

// The options, start-up and back ends under test work on globals, so the same four resets run
// before and after each test. Start-up log mode is switched on and its text emptied beforehand,
// which lets logged() look for messages in startup_debug_text.
class DisplayLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_display_startup();
    reset_presentation_state();
    reset_pacing_state();
    reset_window_settings();
    debug_in_startup = true;
    startup_debug_text.clear();
  }
  void TearDown() override {
    reset_display_startup();
    reset_presentation_state();
    reset_pacing_state();
    reset_window_settings();
    startup_debug_text.clear();
  }
  // A substring search: part of a line is enough, and neither the order nor the number of matches
  // is checked.
  bool logged(const std::string& line) {
    return startup_debug_text.find(line) != std::string::npos;
  }
};

TEST_F(DisplayLayer, OptionsAnswerTheWordsTheyUse) {
  struct Case {
    const char* option;
    const char* value;
    // How many command-line words the handler took: 1 for the option alone, 2 for the option and
    // its value, 0 when the option is not one of its own. A name that still carries a dash, like
    // "-maxfps", also gives 0.
    int used;
  };
  const Case cases[] = {
      {"no-native-kbd", "", 1}, {"native-kbd", "", 1}, {"runfast", "", 1},
      {"maxfps", "30", 2},      {"giffps", "12", 2},   {"recordoverlays", "", 1},
      {"hideoverlays", "", 1},  {"nojoy", "", 1},      {"nonumpad", "", 1},
      {"showkeys", "", 1},      {"showmouse", "", 1},  {"input-debug", "", 1},
      {"debug-input", "", 1},   {"logslow", "", 1},    {"gfx", "sdl", 0},
      {"w", "", 0},             {"zoom", "3", 0},      {"-maxfps", "3", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(allgfx_option_handler(c.option, c.value), c.used) << c.option;
  // The cases share the same globals, so these checks see the combined effect of the whole table.
  // Flags use -1 for true and 0 for false.
  EXPECT_EQ(maxfps, 30);
  EXPECT_EQ(giffps, 12);
  EXPECT_EQ(use_speed_control, 0);
  EXPECT_EQ(recordoverlays, -1);
  EXPECT_EQ(overlays_enabled, 0);
  EXPECT_EQ(joysticks_disabled, -1);
  EXPECT_EQ(numpad_remap, 0);
  EXPECT_EQ(debugging_io, -1);
  EXPECT_EQ(logslow, -1);
  EXPECT_TRUE(logged("Native text input disabled"));
  EXPECT_TRUE(logged("Running without speed control"));
  EXPECT_TRUE(logged("Joystick/gamepad disabled by -nojoy"));
  // The next test expects giffps to be 30 after refused values and does not set it itself, so the
  // 12 from the table must not stay behind.
  giffps = 30;
}

TEST_F(DisplayLayer, BadFrameRatesAreConsumedWithTheirValue) {
  // The value is never left over to be taken as the game to play.
  for (const char* bad : {"0", "x", "-5", ""}) {
    // Zero, a word, a negative number and an empty value answer 2 just as a good value does, so
    // only the variable shows that the value was refused.
    EXPECT_EQ(allgfx_option_handler("maxfps", bad), 2) << bad;
    EXPECT_EQ(maxfps, 60) << bad;
    EXPECT_EQ(allgfx_option_handler("giffps", bad), 2) << bad;
    EXPECT_EQ(giffps, 30) << bad;
  }
}

TEST_F(DisplayLayer, PostEventRaisesTheQuitOrNotesTheToggle) {
  setquitflag(false);
  EXPECT_EQ(post_event(0, 0, 0), 0);
  EXPECT_TRUE(getquitflag());
  // The fixture never calls setquitflag itself, so the quit raised by event 0 is cleared here.
  setquitflag(false);
  EXPECT_EQ(post_event(1, -1, 0), 0);
  EXPECT_EQ(user_toggled_fullscreen, -1);
  EXPECT_EQ(post_event(7, 1, 2), INT32_MIN);
  EXPECT_TRUE(logged("post_event: unknown event 7 1 2"));
}

TEST_F(DisplayLayer, KeyNames) {
  struct Case {
    int code;
    bool long_form;
    const char* name;
  };
  // Codes without a name fall back to their number, negative ones included. Unnamed gamepad
  // buttons are numbered from the code minus 127: 141 gives 14 and 160 gives 33.
  const Case cases[] = {
      {39, false, ";"},          {39, true, "Semicolon"},
      {26, false, "["},          {26, true, "Left Bracket"},
      {1, false, "Esc"},         {12, false, "-"},
      {200, false, "Scancode 200"}, {160, false, "Gamepad Button 33"},
      {141, false, "Gamepad Button 14"}, {128, false, "Gamepad A"},
      {151, false, "Gamepad R Stick Down"}, {-6, false, "Use"},
      {-1, false, "Any Key"},    {-10, false, "Scancode -10"},
      {76, false, "Scancode 76"}, {122, false, "Scancode 122"},
      {121, true, "Command/Win"},
  };
  for (const Case& c : cases) EXPECT_EQ(scancodename(c.code, c.long_form), c.name) << c.code;
}

// Kept outside the function because short_state() hands out its address, which must stay valid
// after the call.
WindowState three_fields;
WindowState* short_state() {
  three_fields = WindowState{};
  // Announces only three valid fields, although fullscreen is filled in below; a reader has to go
  // by this size and not by the value.
  three_fields.structsize = 3;
  three_fields.fullscreen = -1;
  return &three_fields;
}

TEST_F(DisplayLayer, FullscreenStateNeedsMoreThanThreeFields) {
  headless_backend_install();
  bool fullscreen = false;
  headless_window_state.fullscreen = -1;
  EXPECT_TRUE(try_get_fullscreen(fullscreen));
  EXPECT_TRUE(fullscreen);
  gfx_getwindowstate = short_state;
  // Cleared first, so the last check proves that a refused query leaves the caller's variable
  // alone even though the state holds -1.
  fullscreen = false;
  EXPECT_FALSE(try_get_fullscreen(fullscreen));
  EXPECT_FALSE(fullscreen);
  headless_backend_uninstall();
}

// A try-order record whose setup installs the headless back end.
int32_t headless_setup() {
  headless_backend_install();
  return -1;
}

TEST_F(DisplayLayer, StartDisplayLogsItsStepsAndBringsTheDisplayUp) {
  GfxBackendInfo record;
  std::snprintf(record.name, sizeof record.name, "%s", "hless");
  record.setup = headless_setup;
  const auto saved_order = gfx_backends;
  // Goes in front so that this record is tried before the real back ends. The list holds the
  // address of a local, so the saved order has to be put back before the test returns.
  gfx_backends.insert(gfx_backends.begin(), &record);

  set_scale_factor(3, true);
  start_display();
  EXPECT_EQ(display_is_up, -1);
  EXPECT_EQ(current_gfx_backend, &record);
  EXPECT_EQ(headless_io_init_count, 1);
  EXPECT_TRUE(vpage_exists(0));
  EXPECT_TRUE(logged("Setting graphics scaling to x3 change_windowsize=-1"));
  EXPECT_TRUE(logged("Initialising gfx_hless..."));
  EXPECT_TRUE(logged("disable_native_text_input=0"));
  EXPECT_TRUE(logged("Resolution changing not supported"));
  EXPECT_TRUE(headless);   // the headless back end says it has no window

  setwindowtitle("Q.U.E.NDA.R.O");
  EXPECT_EQ(headless_window_title, "Q.U.E.NDA.R.O");
  EXPECT_EQ(mouse_rect.window_title, "Q.U.E.NDA.R.O");
  // No window for anyone to close: the player must not wait for keys.
  EXPECT_FALSE(display_has_window());

  // The checks above are EXPECTs, so a failure still reaches this cleanup; an ASSERT would return
  // early and leave gfx_backends pointing at a dead record. The mode is torn down while the back
  // end is still loaded.
  mode_teardown();
  reset_gfxstate_for_tests();
  reset_vpages_for_tests();
  unload_current_gfx_backend();
  headless_backend_uninstall();
  gfx_backends = saved_order;
}

// The real start-up on SDL's dummy video driver (set for every test program):
// the library back end "directx" is missing, so SDL is the one initialised.
TEST_F(DisplayLayer, StartsTheSdlBackendOnTheDummyDriver) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // The null test comes first because a std::string cannot be built from a null pointer. Skipping
  // here, before start_display, keeps a real video driver from being started.
  if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
  reset_backend_choice();
  set_scale_factor(2, true);
  start_display();
  unlock_resolution(320, 200);
  ASSERT_EQ(gfxbackend, "sdl");
  EXPECT_EQ(display_is_up, -1);
  EXPECT_TRUE(logged("Setting graphics scaling to x2 change_windowsize=-1"));
  EXPECT_TRUE(logged("Initialising gfx_sdl..."));
  EXPECT_TRUE(logged("disable_native_text_input=0"));
  EXPECT_FALSE(display_has_window());
  clear_page(vpage, -1);
  setvispage(vpage, false);
  restoremode();
  reset_gfxstate_for_tests();
  reset_vpages_for_tests();
  reset_backend_choice();
}

TEST_F(DisplayLayer, TextInputOptionSurvivesStartUp) {
  headless_backend_install();
  // Set directly, not through the option handler: a -1 that no option asked for must be cleared by
  // finish_gfx_init, while the one requested through "no-native-kbd" below must come out as -1.
  native_text_input_disabled = -1;
  finish_gfx_init();
  EXPECT_EQ(native_text_input_disabled, 0);   // no option given: reset
  EXPECT_TRUE(logged("disable_native_text_input=0"));
  allgfx_option_handler("no-native-kbd", "");
  finish_gfx_init();
  EXPECT_EQ(native_text_input_disabled, -1);
  EXPECT_TRUE(logged("disable_native_text_input=-1"));
  headless_backend_uninstall();
}

}  // namespace
