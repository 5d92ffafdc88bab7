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
#include "storage/settings.h"
#include "support/headless_backend.h"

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
