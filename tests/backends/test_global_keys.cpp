// The keys that work on every screen, pressed on the headless back end and
// seen through the per-tick input update that every loop runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/mouse.h"
#include "backends/resolution.h"
#include "backends/window_settings.h"
#include "fixtures/input_recordings.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/primitives.h"
#include "recording_test_env.h"
#include "support/backends_state_hooks.h"
#include "support/headless_screen.h"
#include "support/test_files.h"

namespace {

constexpr int sc1 = 2, scR = 19, scU = 22, scZ = 44, scB = 48;

GfxSettings backend_settings;
void get_settings(GfxSettings* s) { *s = backend_settings; }
void set_settings(GfxSettings* s) { backend_settings = *s; }
int32_t variable_resolution() { return -1; }
int32_t resizable_answer(int32_t enable, int32_t, int32_t) { return enable ? -1 : 0; }

class GlobalKeys : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    // A page, the font and the colours that the notice is drawn with.
    screen = std::make_unique<test_support::HeadlessScreen>();
    for (int p = 0; p < 4; ++p) default_keybinds(replay_input.keybinds[p], p + 1);
    gfx_get_settings = get_settings;
    gfx_set_settings = set_settings;
    backend_settings = GfxSettings{};
  }
  void TearDown() override {
    reset_window_settings();
    screen.reset();
    RecordingTest::TearDown();
  }
  std::unique_ptr<test_support::HeadlessScreen> screen;
  static void hold(int code) { headless_queue_step({{code, true}}); tick(); }
  static void release(int code) { headless_queue_step({{code, false}}); tick(); }
  static void press(int code) { headless_queue_press(code); tick(); }
  // Pause, then Pause again for the notice that the first one puts up.
  static void pause_and_go_on() {
    headless_queue_press(scPause);
    headless_queue_press(scPause);
    tick();
  }
};

}  // namespace

// Pause during a replay or a recording: both wait behind the notice, and the
// Pause press itself is taken away from everything else.
TEST_F(GlobalKeys, PauseHoldsAReplayOrARecordingBehindTheNotice) {
  const std::string notice = "notification: Replaying/recording is PAUSED";
  press(scPause);
  EXPECT_FALSE(log->contains(notice)) << "nothing runs: Pause is an ordinary key";

  std::vector<fixtures::RecordedTick> ticks;
  for (int t = 0; t < 40; ++t) ticks.push_back({t, 16, {}, ""});
  write_file(dir->at("rec.qndkeys"), fixtures::input_recording_bytes(ticks));
  start_replaying_input(dir->at("rec.qndkeys"), 1);
  ASSERT_TRUE(replay_running());
  tick();
  tick();
  const int32_t before = input_replay.tick;
  pause_and_go_on();
  EXPECT_EQ(log->count(notice), 1);
  EXPECT_EQ(real_input.kb.keys[scPause], 0);
  EXPECT_TRUE(replay_running()) << "the replay goes on after the notice";
  EXPECT_EQ(input_replay.tick, before + 1) << "only the tick the key came in advanced it";
  stop_replaying_input("", 1);

  start_recording_input(dir->at("out.qndkeys"));
  ASSERT_TRUE(recording_running());
  pause_and_go_on();
  EXPECT_EQ(log->count(notice), 2);
  EXPECT_TRUE(recording_running());
}

// Shift and 1 held, then U, B or Z: the back end's scaling settings and a
// message saying what they are now.
TEST_F(GlobalKeys, ScalingKeysChangeTheBackEndsSettings) {
  struct Case {
    int32_t upscaler, zoom, bilinear;
    int key;
    const char* message;
    int32_t upscaler_after, zoom_after, bilinear_after;
  } cases[] = {
      {-1, 4, 0, scZ, "Nearest-neighbour + 1x upscaler scaling", -1, 1, 0},   // 4 steps to 1
      {-1, 2, 0, scZ, "Nearest-neighbour + 3x upscaler scaling", -1, 3, 0},
      {0, 2, 0, scB, "1/2 bilinear scaling", 0, 2, -1},
      {0, 3, -1, scU, "Bilinear + 3x upscaler scaling", -1, 3, -1},
      {-1, 3, -1, scU, "1/3 bilinear scaling", 0, 3, -1},
      {0, 2, -1, scB, "Nearest-neighbour scaling", 0, 2, 0},
  };
  hold(scLeftShift);
  hold(sc1);
  for (const Case& c : cases) {
    backend_settings.words[GfxSettings::kUpscaler] = c.upscaler;
    backend_settings.words[GfxSettings::kUpscalerZoom] = c.zoom;
    backend_settings.words[GfxSettings::kBilinear] = c.bilinear;
    overlay_state.message.clear();
    press(c.key);
    EXPECT_EQ(overlay_state.message, c.message) << c.key;
    EXPECT_EQ(backend_settings.words[GfxSettings::kUpscaler], c.upscaler_after) << c.message;
    EXPECT_EQ(backend_settings.words[GfxSettings::kUpscalerZoom], c.zoom_after) << c.message;
    EXPECT_EQ(backend_settings.words[GfxSettings::kBilinear], c.bilinear_after) << c.message;
  }
  // Without the 1 key nothing changes.
  release(sc1);
  overlay_state.message.clear();
  press(scZ);
  EXPECT_EQ(overlay_state.message, "");
  EXPECT_EQ(backend_settings.words[GfxSettings::kUpscalerZoom], 2);
}

TEST_F(GlobalKeys, ShiftOneRTogglesUserResizing) {
  gfx_supports_variable_resolution = variable_resolution;
  gfx_set_resizable = resizable_answer;
  hold(scLeftShift);
  hold(sc1);
  press(scR);
  EXPECT_EQ(overlay_state.message, "Resizable resolution: YES");
  EXPECT_TRUE(resolution_unlocked());
  press(scR);
  EXPECT_EQ(overlay_state.message, "Resizable resolution: NO");
  EXPECT_FALSE(resolution_unlocked());
}

// Scroll Lock lets go of a confined mouse once; the next click confines it
// again to the same rectangle.
TEST_F(GlobalKeys, ScrollLockFreesAConfinedMouseUntilTheNextClick) {
  press(scScrollLock);
  EXPECT_FALSE(mouse_reconfine.confine_wanted) << "not confined: nothing to free";

  mouse_confine_rect(0, 20, 0, 10);
  ASSERT_TRUE(mouse_rect.active);
  press(scScrollLock);
  EXPECT_FALSE(mouse_rect.active);
  EXPECT_TRUE(mouse_reconfine.confine_wanted);
  EXPECT_TRUE(mouse_reconfine.reconfine_on_next_click);
  EXPECT_EQ(mouse_reconfine.free_count, 1);
  press(scScrollLock);
  EXPECT_EQ(mouse_reconfine.free_count, 1) << "freed once only";

  headless_queue_mouse(5, 5, 1);
  tick();
  headless_queue_mouse(5, 5, 0);
  tick();
  EXPECT_TRUE(mouse_rect.active);
  EXPECT_EQ(mouse_rect.xmax, 20);
  EXPECT_EQ(mouse_reconfine.free_count, 0);
}

// Ctrl+backquote steps the mode the frame-rate overlay draws by (the debug
// menu's item steps the same one): Display, Draw, off. Backquote alone is a
// key like any other.
TEST_F(GlobalKeys, CtrlBackquoteStepsTheFrameRateOverlay) {
  constexpr int scBackquote = 41;
  press(scBackquote);
  EXPECT_EQ(overlay_state.fps_mode, 0);
  hold(scCtrl);
  for (int32_t want : {1, 2, 0, 1}) {
    press(scBackquote);
    EXPECT_EQ(overlay_state.fps_mode, want);
  }
  release(scCtrl);
  overlay_state.fps_mode = 0;
}
