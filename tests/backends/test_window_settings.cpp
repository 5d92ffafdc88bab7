// Zoom, resolution and window settings, on the headless back end with the
// window slots a test needs replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "backends/pacing.h"
#include "backends/presentation.h"
#include "backends/resolution.h"
#include "backends/window_settings.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "storage/filelayer.h"
#include "storage/settings.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/storage_state_hooks.h"

namespace {

TEST(AutomaticScaleFactor, FitsTheGameOnTheDesktop) {
  struct Case {
    XYPair desktop, game;
    double fraction;
    int expected;
  };
  const Case cases[] = {
      {{1920, 1080}, {320, 200}, 0.5, 3},   // nearest(min(2.7, 3.0)) = 3 fits
      {{800, 600}, {640, 480}, 1.0, 1},     // nearest(1.25) = 1
      {{1280, 720}, {320, 240}, 1.0, 2},    // 3 needs 720 <= 700: no; 2 fits
      {{0, 1080}, {320, 200}, 1.0, 2},      // unknown desktop
      {{1920, -1}, {320, 200}, 1.0, 2},
      {{1920, 1080}, {320, 200}, 0.0, 1},   // z = 0: at least 1
      {{200, 100}, {320, 200}, 1.0, 1},     // does not fit at all: z < 2 gives 1
      {{1920, 1080}, {320, 200}, 1.0, 5},   // nearest(min(5.4, 6.0)) = 5; 1000 <= 1060
      {{1600, 1000}, {320, 200}, 1.0, 4},   // 5 needs 1000 <= 980: no; 4 fits
      {{960, 600}, {320, 200}, 0.625, 2},   // 1.875 -> 2; 400 <= 580
      {{1280, 800}, {320, 200}, 0.625, 2},  // 2.5 rounds to the even 2
      {{1280, 800}, {0, 0}, 0.5, 2},        // no game loaded: 320 x 200 stands in
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scale_factor_for(c.desktop, c.game, c.fraction), c.expected)
        << xypair_size_str(c.desktop) << " game " << xypair_size_str(c.game) << " fraction "
        << c.fraction;
  }
}

int32_t variable_resolution() { return -1; }
int32_t resizable_answer(int32_t enable, int32_t, int32_t) { return enable ? -1 : 0; }
XYPair pending_resize{0, 0};
int32_t resize_once(XYPair* size) {
  if (pending_resize.w <= 0) return 0;
  *size = pending_resize;
  pending_resize = {0, 0};
  return -1;
}

class WindowSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_window_settings();
    reset_presentation_state();
    reset_pacing_state();
    headless_backend_install();
    gen.assign(gen_length, 0);
  }
  void TearDown() override {
    if (graphics_layer_up()) mode_teardown();
    reset_gfxstate_for_tests();
    reset_vpages_for_tests();
    headless_backend_uninstall();
    reset_window_settings();
    gen.assign(gen_length, 0);
  }
  void variable_resolution_backend() {
    gfx_supports_variable_resolution = variable_resolution;
    gfx_set_resizable = resizable_answer;
    gfx_get_resize = resize_once;
  }
};

TEST_F(WindowSettings, ZoomIsClampedAndOnlyRememberedBeforeTheDisplayIsUp) {
  set_scale_factor(0, true);
  EXPECT_EQ(gfx_zoom, 1);
  set_scale_factor(20, true);
  EXPECT_EQ(gfx_zoom, 16);
  set_scale_factor(3, false);
  EXPECT_EQ(gfx_zoom, 3);
}

// The back end's fraction, as a float as the slots pass it.
float held_margin = 0;

// The margin is a whole step 0 to 10 held by the back end as a float
// fraction: each step set reads back as itself, and a fraction some other
// back end holds reads as its nearest step, kept within 0 to 10.
TEST_F(WindowSettings, TheSafeZoneMarginReadsBackTheStepThatWasSet) {
  gfx_set_safe_zone_margin = [](float f) { held_margin = f; };
  gfx_get_safe_zone_margin = [] { return held_margin; };
  for (int step = 0; step <= 10; ++step) {
    set_safe_zone_margin(step);
    EXPECT_FLOAT_EQ(held_margin, float(step) / 100.0f);
    EXPECT_EQ(get_safe_zone_margin(), step) << "step " << step;
  }
  set_safe_zone_margin(11);
  EXPECT_EQ(get_safe_zone_margin(), 10);
  set_safe_zone_margin(-3);
  EXPECT_EQ(get_safe_zone_margin(), 0);
  const struct {
    float fraction;
    int step;
  } held[] = {{0.0299f, 3}, {0.034f, 3}, {0.036f, 4}, {0.004f, 0}, {0.104f, 10},
              {0.25f, 10}, {1.0f, 10}, {-0.02f, 0}};
  for (const auto& c : held) {
    held_margin = c.fraction;
    EXPECT_EQ(get_safe_zone_margin(), c.step) << c.fraction;
  }
}

TEST_F(WindowSettings, UnlockedResolutionHasAMinimumAndLockingFreesIt) {
  variable_resolution_backend();
  unlock_resolution(320, 200);
  EXPECT_TRUE(resolution_unlocked());
  EXPECT_EQ(window_resizable, -1);
  set_resolution(100, 100);
  EXPECT_EQ(get_resolution(), (XYPair{320, 200}));
  set_resolution(400, 300);
  EXPECT_EQ(get_resolution(), (XYPair{400, 300}));
  lock_resolution();
  EXPECT_FALSE(resolution_unlocked());
  EXPECT_EQ(window_resizable, 0);
  set_resolution(100, 100);
  EXPECT_EQ(get_resolution(), (XYPair{100, 100}));
}

TEST_F(WindowSettings, FixedResolutionBackendIgnoresChanges) {
  unlock_resolution(640, 480);
  EXPECT_EQ(window_resizable, 0);
  set_resolution(640, 480);
  EXPECT_EQ(get_resolution(), (XYPair{320, 200}));
}

TEST_F(WindowSettings, AUserResizeResizesThePagesKeepingTheirPicture) {
  variable_resolution_backend();
  mode_setup();
  display_is_up = -1;
  Frame* before = vpage_frame(0);
  ASSERT_NE(before, nullptr);
  before->image[0] = 7;
  pending_resize = {400, 250};
  resize_video_pages();
  EXPECT_EQ(get_resolution(), (XYPair{400, 250}));
  for (int page = 0; page < 4; ++page) {
    Frame* f = vpage_frame(page);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->w, 400);
    EXPECT_EQ(f->h, 250);
  }
  EXPECT_EQ(vpage_frame(0)->image[0], 7);   // the old picture at the top left
}

TEST_F(WindowSettings, SwitchingPageDepthConvertsAndClears) {
  mode_setup();
  Frame* f = vpage_frame(1);
  f->image[5] = 9;
  switch_to_8bit_vpages();   // already 8-bit: nothing changes
  EXPECT_EQ(vpage_frame(1)->image[5], 9);
  switch_to_32bit_vpages();
  EXPECT_EQ(vpage_bitdepth, 32);
  ASSERT_NE(vpage_frame(1)->surf, nullptr);
  EXPECT_EQ(vpage_frame(1)->image, nullptr);
  EXPECT_EQ(vpage_frame(1)->surf->format, 1);
  uilook[0] = 3;
  switch_to_8bit_vpages();
  EXPECT_EQ(vpage_bitdepth, 8);
  ASSERT_NE(vpage_frame(1)->image, nullptr);
  EXPECT_EQ(vpage_frame(1)->image[5], 3);   // only the background colour is left
  uilook[0] = 0;
}

class SettingsFile : public WindowSettings {
 protected:
  void SetUp() override {
    WindowSettings::SetUp();
    dir = std::filesystem::temp_directory_path() /
          ("qnd_window_settings_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    global_config_file = (dir / "quendaro_config.ini").string();
    std::ofstream(global_config_file) << "gfx.backend = sdl\r\n";
  }
  void TearDown() override {
    reset_settings_state();
    std::filesystem::remove_all(dir);
    WindowSettings::TearDown();
  }
  std::string config() {
    std::ifstream in(global_config_file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir;
};

TEST_F(SettingsFile, SavingInFullScreenWritesNothing) {
  variable_resolution_backend();
  headless_window_state.fullscreen = -1;
  save_window_settings();
  EXPECT_EQ(config().find("gfx.zoom"), std::string::npos);
  EXPECT_EQ(config().find("resolution"), std::string::npos);
}

TEST_F(SettingsFile, SavingInAWindowWritesZoomAndResolution) {
  variable_resolution_backend();
  headless_window_state.fullscreen = 0;
  headless_window_state.zoom = 3;
  unlock_resolution(320, 200);
  set_resolution(400, 240);
  save_window_settings();
  const std::string text = config();
  EXPECT_NE(text.find("game.gfx.zoom = 3"), std::string::npos) << text;
  EXPECT_NE(text.find("game.gfx.resolution_w = 400"), std::string::npos) << text;
  EXPECT_NE(text.find("game.gfx.resolution_h = 240"), std::string::npos) << text;
}

TEST_F(WindowSettings, GameViewOffsetCentresSmallGames) {
  gen[194] = 240;
  gen[195] = 160;
  EXPECT_EQ(get_320x200_resolution(), (XYPair{240, 160}));
  gen[101] = 0;
  RectType r;
  get_game_view_offset(&r);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.wide, 240);
  gen[194] = 640;
  gen[195] = 480;
  EXPECT_EQ(get_320x200_resolution(), (XYPair{320, 200}));
  EXPECT_EQ(get_base_resolution(), (XYPair{320, 200}));   // option bit 56 off
}

}  // namespace

// A hand-edited settings file may hold any number; what is outside a
// value's limits is logged and the default taken, so that no page of an
// absurd size is ever asked for.
TEST_F(SettingsFile, ValuesOutsideTheirLimitsGiveTheDefaults) {
  struct Case {
    const char* lines;
    XYPair resolution;
    int zoom;
  } cases[] = {
      {"gfx.resolution_w = 640\r\ngfx.resolution_h = 480\r\ngfx.zoom = 3\r\n", {640, 480}, 3},
      {"gfx.resolution_h = 99999999999999999999\r\n", {320, 200}, 2},
      {"gfx.resolution_w = -5\r\ngfx.resolution_h = 9\r\ngfx.zoom = 17\r\n", {320, 200}, 2},
      {"gfx.resolution_w = 10\r\ngfx.resolution_h = 960\r\ngfx.zoom = 16\r\n", {10, 960}, 16},
      {"gfx.resolution_w = 1280\r\ngfx.resolution_h = 961\r\n", {1280, 200}, 2},
      {"gfx.resolution_w = 32767\r\ngfx.resolution_h = 32767\r\ngfx.zoom = 2\r\n", {320, 200}, 2},
      {"gfx.resolution_w = 32768\r\ngfx.zoom = 0\r\n", {320, 200}, 2},
      {"gfx.zoom = -2147483648\r\n", {320, 200}, 2},
  };
  for (const Case& c : cases) {
    std::ofstream(global_config_file) << c.lines;
    LogCapture log;
    EXPECT_EQ(configured_resolution(), c.resolution) << c.lines;
    EXPECT_EQ(configured_zoom(), c.zoom) << c.lines;
  }
  std::ofstream(global_config_file) << "gfx.resolution_h = 99999999999999999999\r\n";
  LogCapture log;
  configured_resolution();
  EXPECT_NE(log.text().find("Setting gfx.resolution_h = 99999999999999999999 is outside 10 to "
                            "960; using 200"),
            std::string::npos)
      << log.text();
}

// Two games in one run: each reads its own "gfx.fullscreen", unless the
// first shares its full-screen state with the game it starts.
TEST_F(SettingsFile, EachGameReadsItsOwnFullScreenSettingUnlessShared) {
  gen[194] = 320;
  gen[195] = 200;
  zoom_set_on_commandline = true;   // the zoom is not the point here
  const std::string first = (dir / "first.ini").string(), second = (dir / "second.ini").string();
  std::ofstream(first) << "gfx.fullscreen = YES\r\n";
  std::ofstream(second) << "gfx.fullscreen = NO\r\n";
  auto play = [&](const std::string& file, int word213) {
    game_config_file = file;
    gen[213] = word213;
    headless_windowed = 99;
    LogCapture log;
    apply_game_window_settings();
    return std::make_pair(headless_windowed, log.text());
  };

  // Word 213 set: the first game keeps its state to itself.
  auto [windowed1, log1] = play(first, 1);
  EXPECT_EQ(windowed1, 0) << log1;   // full screen
  EXPECT_NE(log1.find("config gfx.fullscreen = YES"), std::string::npos) << log1;
  end_game_window_settings(true);    // it starts the second game
  auto [windowed2, log2] = play(second, 0);
  EXPECT_EQ(windowed2, -1) << log2;  // the second game's own NO
  EXPECT_NE(log2.find("config gfx.fullscreen = NO"), std::string::npos) << log2;

  // Word 213 clear: the game started by it keeps the full-screen state.
  end_game_window_settings(false);
  reset_window_settings();
  gen[194] = 320;
  gen[195] = 200;
  zoom_set_on_commandline = true;
  auto [windowed3, log3] = play(first, 0);
  EXPECT_EQ(windowed3, 0) << log3;
  end_game_window_settings(true);
  auto [windowed4, log4] = play(second, 0);
  EXPECT_EQ(windowed4, 99) << "left as it was";
  EXPECT_NE(log4.find("Preserving fullscreen/windowed state"), std::string::npos) << log4;
  EXPECT_NE(log4.find("A previous game set shared_fullscreen_setting"), std::string::npos) << log4;

  // Quit to the browser instead: the next game reads its own setting again.
  end_game_window_settings(false);
  auto [windowed5, log5] = play(second, 0);
  EXPECT_EQ(windowed5, -1) << log5;
}

// A game's screen size beyond what the player takes (two bytes of its
// general data can ask for pages of gigabytes) is logged and replaced, so
// that the pages and every other reader of the words get 320 x 200; sizes
// below 10 stay for the rules that handle them.
TEST_F(WindowSettings, AGameScreenLargerThanThePlayerTakesIsRefused) {
  struct Case {
    int32_t w, h;
    XYPair kept;
    bool logged;
  } cases[] = {
      {32767, 32767, {320, 200}, true}, {1281, 960, {320, 200}, true}, {1280, 961, {320, 200}, true},
      {32767, 200, {320, 200}, true},   {1280, 960, {1280, 960}, false}, {640, 480, {640, 480}, false},
      {5, -3, {5, -3}, false},
  };
  for (const Case& c : cases) {
    gen[194] = c.w;
    gen[195] = c.h;
    LogCapture log;
    check_game_resolution();
    EXPECT_EQ((XYPair{gen[194], gen[195]}), c.kept) << c.w << "*" << c.h;
    EXPECT_EQ(log.contains("check_game_resolution: the game's screen size " + std::to_string(c.w) + "*" +
                           std::to_string(c.h) + " is larger than 1280*960; using 320*200"),
              c.logged)
        << log.text();
  }
}

// The pages follow: a game of 32767 x 32767 opened on a display whose
// resolution may change gets pages of the default size.
TEST_F(WindowSettings, AGameOfAnAbsurdScreenSizeGetsDefaultPages) {
  variable_resolution_backend();
  mode_setup();
  display_is_up = -1;
  zoom_set_on_commandline = true;
  gen[194] = gen[195] = 32767;
  LogCapture log;
  apply_vpage_bitdepth();
  EXPECT_TRUE(log.contains("the game's screen size 32767*32767 is larger than 1280*960")) << log.text();
  EXPECT_EQ(get_resolution(), (XYPair{320, 200}));
  ASSERT_NE(vpage_frame(0), nullptr);
  EXPECT_EQ(vpage_frame(0)->w, 320);
  EXPECT_EQ(vpage_frame(0)->h, 200);
}

// While a game started from another shares that one's full-screen choice,
// a switch made in the second game goes into the first game's settings
// file, the one that decides it; once the sharing ends each game's own file
// takes its switches again.
TEST_F(SettingsFile, ASharedFullScreenSwitchIsSavedWhereTheChoiceIsKept) {
  gen[194] = 320;
  gen[195] = 200;
  gen[213] = 0;   // share with the games this one starts
  zoom_set_on_commandline = true;
  const std::string first = (dir / "first.ini").string(), second = (dir / "second.ini").string();
  auto read = [](const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto play_and_switch = [&](const std::string& file, bool next_game_requested) {
    game_config_file = file;
    apply_game_window_settings();
    headless_window_state.fullscreen = headless_window_state.fullscreen ? 0 : -1;
    fullscreen_state_changed = true;   // the user's switch (post_event 1)
    end_game_window_settings(next_game_requested);
  };

  play_and_switch(first, true);   // it starts the second game
  EXPECT_NE(read(first).find("game.gfx.fullscreen = YES"), std::string::npos) << read(first);
  play_and_switch(second, false);
  EXPECT_NE(read(first).find("game.gfx.fullscreen = NO"), std::string::npos) << read(first);
  EXPECT_FALSE(std::filesystem::exists(second));

  play_and_switch(second, false);   // chosen anew: its own file again
  EXPECT_NE(read(second).find("game.gfx.fullscreen = YES"), std::string::npos) << read(second);
  EXPECT_NE(read(first).find("game.gfx.fullscreen = NO"), std::string::npos) << read(first);
}

namespace {

// Every rewrite of a settings file ends by renaming its temporary file over
// it, which asks the file layer's filter about the settings file for
// writing; reading it asks without.
int settings_rewrites = 0;
FilterAction count_settings_rewrites(const std::string& filename, int writing, int) {
  if (writing && filename.size() > 4 && filename.compare(filename.size() - 4, 4, ".ini") == 0)
    ++settings_rewrites;
  return FILTER_PLAIN;
}

}  // namespace

// The exit's save of the window (zoom, width, height) is one rewrite of
// the settings file, not one per key; the keys a game's own file already
// has go there, in one rewrite of that file; a save that changes nothing
// writes nothing.
TEST_F(SettingsFile, OneSaveRewritesEachSettingsFileOnce) {
  variable_resolution_backend();
  headless_window_state.fullscreen = 0;
  headless_window_state.zoom = 3;
  unlock_resolution(320, 200);
  set_resolution(400, 240);
  set_openfile_hook(count_settings_rewrites, true, false);

  settings_rewrites = 0;
  save_window_settings();
  EXPECT_EQ(settings_rewrites, 1);
  EXPECT_EQ(config(),
            "gfx.backend = sdl\r\ngame.gfx.zoom = 3\r\ngame.gfx.resolution_w = 400\r\n"
            "game.gfx.resolution_h = 240\r\n");
  settings_rewrites = 0;
  save_window_settings();
  EXPECT_EQ(settings_rewrites, 0);

  game_config_file = (dir / "gameconfig.ini").string();
  std::ofstream(game_config_file) << "# mine\r\ngame.gfx.zoom = 4\r\ngame.gfx.resolution_h = 100\r\n";
  headless_window_state.zoom = 2;
  set_resolution(480, 300);
  settings_rewrites = 0;
  save_window_settings();
  EXPECT_EQ(settings_rewrites, 2);
  std::ifstream in(game_config_file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "# mine\r\ngame.gfx.zoom = 2\r\ngame.gfx.resolution_h = 300\r\n");
  EXPECT_NE(config().find("game.gfx.resolution_w = 480\r\n"), std::string::npos) << config();
  set_openfile_hook(nullptr, true, true);
}
