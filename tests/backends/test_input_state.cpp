// The input snapshot: default bindings and the gamepad layout, the bindings
// of the active instance, held times, gamepad indexes and axes.
#include <gtest/gtest.h>

#include "core/os.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/screenshots.h"
#include "storage/settings.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a reset input snapshot and a scratch directory, with both config paths blank
// until set_asiabuttons writes a file and points the global one at it. The paths are program-wide,
// so SetUp saves them and TearDown puts them back; otherwise later tests would look for a file
// that has been deleted.
class InputStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_input_state();
    // Process id plus test name keeps test processes that run side by side out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("qnd_inputstate_" + std::to_string(get_process_id()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
    saved_global_ = global_config_file;
    saved_game_ = game_config_file;
    global_config_file.clear();
    game_config_file.clear();
  }
  void TearDown() override {
    global_config_file = saved_global_;
    game_config_file = saved_game_;
    reset_input_state();
    // With an error_code, remove_all reports a failure without throwing, so a directory that
    // cannot be deleted does not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void set_asiabuttons(const std::string& value) {
    const fs::path file = dir_ / "config.ini";
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the path is published.
    std::ofstream(file) << "env.asiabuttons = " << value << "\r\n";
    global_config_file = file.string();
  }
  // The scancodes bound to a control code, in binding order.
  static std::vector<int> bound_to(const std::vector<Keybind>& binds, int control) {
    std::vector<int> codes;
    // The disabled field is not looked at, so a switched-off binding would still be listed.
    for (const Keybind& b : binds)
      if (b.control == control) codes.push_back(b.scancode);
    return codes;
  }

  fs::path dir_;
  std::string saved_global_, saved_game_;
};

TEST_F(InputStateTest, ConstructedArraysHaveTheirBounds) {
  EXPECT_EQ(real_input.kb.keys.size(), 128u);
  EXPECT_EQ(real_input.kb.key_down_ms.size(), 128u);
  for (const JoystickState& js : replay_input.joys) {
    // Scancodes 128 to 163 land on indexes 1 to 36, and index 0 is the answer for a bad code,
    // which makes 37 words.
    EXPECT_EQ(js.keys.size(), 37u);
    EXPECT_EQ(js.axis_threshold, 500);
  }
  EXPECT_EQ(real_input.repeat_wait, 500);
  EXPECT_EQ(real_input.repeat_rate, 55);
  EXPECT_TRUE(real_input.keybinds[0].empty());
}

TEST_F(InputStateTest, GamepadLayoutDecidesWhichFaceButtonConfirms) {
  struct Case {
    const char* setting;   // nullptr: not set at all
    int use, cancel;
  };
  const Case cases[] = {{nullptr, joyA, joyB}, {"0", joyA, joyB}, {"1", joyB, joyA}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    global_config_file.clear();
    if (c.setting) set_asiabuttons(c.setting);
    // The flip has to bring this marker back to 0. Setting it to -1 in each case keeps the check
    // below from passing on a 0 left by the case before.
    screenshot_settings_read = -1;
    flip_gamepad_buttons_by_layout();
    EXPECT_EQ(screenshot_settings_read, 0);
    for (InputState* st : {&real_input, &replay_input}) {
      for (int p = 1; p <= 4; ++p) {
        const std::vector<Keybind>& binds = st->keybinds[p - 1];
        // Index 0 is enough because the gamepad binding comes before player 1's keyboard ones.
        // With the setting at 1 the buttons swap: Use starts with joyB and Cancel with joyA.
        EXPECT_EQ(bound_to(binds, ccUse)[0], c.use);
        EXPECT_EQ(bound_to(binds, ccCancel)[0], c.cancel);
        // Menu and Flee share the cancel button, so they must swap along with it; the Alt and Esc
        // bindings exist for player 1 alone.
        const std::vector<int> menu = p == 1 ? std::vector<int>{c.cancel, joyStart, scAlt, scEsc}
                                             : std::vector<int>{c.cancel, joyStart};
        EXPECT_EQ(bound_to(binds, ccMenu), menu);
        EXPECT_EQ(bound_to(binds, ccFlee)[0], c.cancel);
      }
    }
  }
}

TEST_F(InputStateTest, DefaultBindingsOfPlayerOneAndTheOthers) {
  std::vector<Keybind> one, two;
  default_keybinds(one, 1);
  default_keybinds(two, 2);
  ASSERT_EQ(one.size(), 22u);
  ASSERT_EQ(two.size(), 9u);
  for (const Keybind& b : two) {
    EXPECT_GE(b.scancode, 128) << "players 2..4 see no keyboard key by default";
    EXPECT_EQ(b.disabled, 0);
  }
  // Player 1's list starts with the same nine bindings as player 2's and goes on with 13 more, 22
  // in all.
  for (size_t i = 0; i < two.size(); ++i) EXPECT_EQ(one[i].scancode, two[i].scancode);
  EXPECT_EQ(bound_to(one, ccUse), (std::vector<int>{joyA, scCtrl, scSpace, scEnter}));
  EXPECT_EQ(bound_to(one, ccCancel), (std::vector<int>{joyB, scAlt, scEsc}));
  EXPECT_EQ(bound_to(one, ccFlee), (std::vector<int>{joyB, scEsc, scTab}));
  EXPECT_EQ(bound_to(one, ccUp), (std::vector<int>{joyUp, scUp}));
  EXPECT_EQ(bound_to(one, ccRight), (std::vector<int>{joyRight, scRight}));
}

TEST_F(InputStateTest, KeymapOfABadPlayer) {
  // The reset leaves the binding lists empty; this fills them with the defaults, so player 1 has
  // 22 entries below.
  flip_gamepad_buttons_by_layout();
  LogCapture log;
  // Comparing addresses shows that the caller gets the live list, not a copy, and that a bad
  // number falls back to player 1.
  EXPECT_EQ(get_keymap(5), &real_input.keybinds[0]);
  EXPECT_EQ(get_keymap(0), &real_input.keybinds[0]);
  EXPECT_TRUE(log.contains("GET_KEYMAP: get_keymap bad player #5"));
  EXPECT_EQ(get_keymap(3), &real_input.keybinds[2]);

  const std::vector<Keybind> before = real_input.keybinds[0];
  // Unlike the getter, the setter must not fall back to player 1: that would shrink the 22
  // bindings to this single one.
  set_keymap(7, {{scEsc, ccUse, 0}});
  EXPECT_TRUE(log.contains("SET_KEYMAP: set_keymap bad player #7"));
  EXPECT_EQ(real_input.keybinds[0].size(), before.size());

  set_keymap(2, {{scEsc, ccUse, -1}});
  ASSERT_EQ(real_input.keybinds[1].size(), 1u);
  EXPECT_EQ(real_input.keybinds[1][0].disabled, -1);
}

TEST_F(InputStateTest, DebugScreenKeymapLeavesCtrlAndAltAsModifiers) {
  real_input.keybinds[0] = {{scEsc, ccUse, 0}};   // replaced by the defaults
  debug_screen_keymap();
  const std::vector<Keybind>& binds = real_input.keybinds[0];
  // Unwanted bindings are blanked in place, not erased, so the list keeps its 22 entries.
  ASSERT_EQ(binds.size(), 22u);
  int zeroed = 0;
  for (const Keybind& b : binds) {
    EXPECT_NE(b.scancode, scCtrl);
    EXPECT_NE(b.scancode, scAlt);
    if (b.scancode == 0 && b.control == 0) ++zeroed;
  }
  EXPECT_EQ(zeroed, 3);   // Ctrl→Use, Alt→Menu, Alt→Cancel
  EXPECT_EQ(bound_to(binds, ccUse), (std::vector<int>{joyA, scSpace, scEnter}));
}

TEST_F(InputStateTest, KeyboardCodeToGamepadIndex) {
  LogCapture log;
  // The index is the scancode minus 127. The calls test both ends of the range and the first code
  // beyond each, which gives 0 and a log line.
  EXPECT_EQ(keybd_to_joy_scancode(128), 1);
  EXPECT_EQ(keybd_to_joy_scancode(163), 36);
  EXPECT_EQ(keybd_to_joy_scancode(127), 0);
  EXPECT_EQ(keybd_to_joy_scancode(164), 0);
  EXPECT_TRUE(log.contains("KEYBD_TO_JOY_SCANCODE: Bad scancode 127"));
  EXPECT_TRUE(log.contains("KEYBD_TO_JOY_SCANCODE: Bad scancode 164"));
}

TEST_F(InputStateTest, HeldTimes) {
  KeyboardState& kb = real_input.kb;
  // Each update adds these 40 ms to a held key: key 31 goes from 100 to 140, while the fresh press
  // of key 32 drops its old 900 and starts at 40.
  real_input.elapsed_ms = 40;

  // Pressed and released within one tick: a press, but no held time.
  kb.keys[30] = kKeyPressed | kKeyNewPress;
  kb.key_down_ms[30] = 120;
  // Held across ticks: the time grows; a fresh press restarts it.
  kb.keys[31] = kKeyHeld;
  kb.key_down_ms[31] = 100;
  kb.keys[32] = kKeyHeld | kKeyPressed | kKeyNewPress;
  kb.key_down_ms[32] = 900;
  // The direction keys' longest hold is shared.
  kb.keys[scLeft] = kKeyHeld;
  kb.key_down_ms[scLeft] = 460;
  kb.keys[scRight] = kKeyHeld | kKeyPressed | kKeyNewPress;
  update_key_down_ms(kb, real_input);
  EXPECT_EQ(kb.key_down_ms[30], 0);
  EXPECT_EQ(kb.key_down_ms[31], 140);
  EXPECT_EQ(kb.key_down_ms[32], 40);
  EXPECT_EQ(kb.key_down_ms[scRight], 40);
  // The longest hold wins: Left has 460 + 40 = 500 and the newly pressed Right only 40.
  EXPECT_EQ(kb.arrow_key_down_ms, 500);

  JoystickState& js = real_input.joys[0];
  js.keys[19] = kKeyHeld;   // Gamepad Up
  js.key_down_ms[19] = 10;
  js.keys[5] = kKeyHeld;    // a button: not a direction
  js.key_down_ms[5] = 1000;
  update_key_down_ms(js, real_input);
  // Up gives 10 + 40 = 50. Button 5 has been held far longer but must not count as a direction.
  EXPECT_EQ(js.arrow_key_down_ms, 50);
}

TEST_F(InputStateTest, JoystickAxes) {
  real_input.joys[0].state.axes[3] = 600;
  real_input.joys[1].state.axes[3] = -700;
  real_input.joys[2].state.axes[3] = 700;   // a tie: the lower joystick wins
  // Player 0 asks all joysticks and gets the value furthest from zero, with its sign: -700 beats
  // 600.
  EXPECT_EQ(joystick_axis(3, 0), -700);
  EXPECT_EQ(joystick_axis(3, 1), 600);
  EXPECT_EQ(joystick_axis(8, 1), 0);
  EXPECT_EQ(joystick_axis(-1, 1), 0);
  EXPECT_EQ(joystick_axis(3, 5), 0);

  JoystickInfo info;
  info.num_axes = 3;
  real_input.joys[0].state.info = &info;
  // The stored 600 is still there, but axis 3 is the fourth axis and the device reports three.
  // Raising the count to 4 makes it visible again.
  EXPECT_EQ(joystick_axis(3, 1), 0) << "the device has no fourth axis";
  info.num_axes = 4;
  EXPECT_EQ(joystick_axis(3, 1), 600);

  EXPECT_EQ(joystick_info(0), &info);
  // Numbers 0 and 1 both mean the first joystick here, so 2 is the second one, which has no info.
  EXPECT_EQ(joystick_info(1), &info);
  EXPECT_EQ(joystick_info(2), nullptr);
  EXPECT_EQ(joystick_info(5), nullptr);

  // The snapshot holds a pointer to the local info, so the reset also has to drop it.
  reset_joystick_states();
  EXPECT_EQ(joystick_info(1), nullptr);
  EXPECT_EQ(joystick_axis(3, 0), 0);
}

}  // namespace
