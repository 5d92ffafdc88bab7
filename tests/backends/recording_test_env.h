// The set-up shared by the recording, replay and macro tests: the headless
// back end, a clock the test advances, fresh input state, an empty recorder
// and replayer, a temporary folder and a captured log.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/display_needs.h"
#include "backends/input_record.h"
#include "backends/input_replay.h"
#include "backends/input_replay_controls.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "fixtures/lumps.h"
#include "gfx/primitives.h"
#include "support/backends_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

class RecordingTest : public ::testing::Test {
 protected:
  static inline double now = 0;
  static double clock() { return now; }
  static void sleep(int ms) { now += ms / 1000.0; }

  void SetUp() override {
    headless_backend_install();
    reset_input_state();
    for (int p = 0; p < 4; ++p) {
      default_keybinds(real_input.keybinds[p], p + 1);
      default_keybinds(replay_input.keybinds[p], p + 1);
    }
    reset_input_update();
    reset_input_recording();
    reset_input_replay();
    reset_input_menu_services();
    replay_speed = 1.0;
    overlay_state = OverlayState{};
    now = 100;
    set_pacing_clock(clock, sleep);
    dir = std::make_unique<fixtures::TempDir>("qnd_recording");
    log = std::make_unique<LogCapture>();
  }
  void TearDown() override {
    reset_input_recording();
    stop_replaying_input("", 1);
    reset_input_replay();
    reset_input_menu_services();
    overlay_state = OverlayState{};
    reset_pacing_state();
    reset_input_update();
    reset_input_state();
    headless_backend_uninstall();
    log.reset();
    dir.reset();
  }
  // One input tick, ms after the previous one.
  static void tick(int ms = 16) {
    now += ms / 1000.0;
    setkeys(false);
  }
  static std::vector<int32_t> keyboard(const InputState& st) {
    return std::vector<int32_t>(st.kb.keys.begin(), st.kb.keys.begin() + kKeyboardKeys);
  }

  std::unique_ptr<fixtures::TempDir> dir;
  std::unique_ptr<LogCapture> log;
};
