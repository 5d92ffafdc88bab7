// The per-tick input update and the polling thread, on the headless back end
// and a clock the test advances.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "backends/backend_choice.h"
#include "backends/display_needs.h"
#include "backends/display_startup.h"
#include "backends/gfxio_defaults.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"
#include "support/backends_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

// The clock counts in seconds and moves only when a test or fake_sleep changes it, so intervals
// are exact and no real time passes in a sleep.
double fake_now = 0;
double fake_clock() { return fake_now; }
void fake_sleep(int ms) { fake_now += ms / 1000.0; }

// What the fake gamepad back end answers for joystick 0.
IOJoystickState pad;
// Answers -1 for joystick 0 and 0 for the others, which therefore count as absent.
int32_t fake_joystick(int32_t joynum, IOJoystickState* st) {
  if (joynum != 0) return 0;
  *st = pad;
  // Set after the copy, which overwrites the whole struct, so tests can reset pad without caring
  // about the version.
  st->version = 6;
  return -1;
}

int enable_textinput_calls = 0;
void count_enable_textinput(int32_t) { ++enable_textinput_calls; }

// Drives setkeys by hand: a test queues key steps or fills pad, calls tick, then reads the
// snapshot through key and pad_key. A tick takes one queued step from the headless back end; with
// an empty queue, keys stay as they were. The pending words, the clock and the back end's function
// pointers are shared globals, so SetUp and TearDown both reset state.
class InputUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_backend_install();
    reset_input_state();
    reset_input_update();
    reset_display_startup();
    // These words gather what the polling passes see between frames. Bits left by an earlier test
    // would show up as presses in this one.
    std::memset(pending_keys, 0, sizeof pending_keys);
    pending_clicks = 0;
    pending_buttons = 0;
    fake_now = 10;
    set_pacing_clock(fake_clock, fake_sleep);
    pad = IOJoystickState{};
    enable_textinput_calls = 0;
    tick(55);   // settle the interval measurement
  }
  void TearDown() override {
    // The thread has to end first, since its passes use the back end and the pending words while
    // the lines below take them apart.
    stop_polling_thread();
    io_get_joystick_state = nullptr;
    reset_pacing_state();
    reset_display_startup();
    reset_input_update();
    reset_input_state();
    headless_backend_uninstall();
  }
  // One tick that comes `ms` after the previous one.
  static void tick(int ms) {
    fake_now += ms / 1000.0;
    // The argument is the text input request, off for an ordinary tick.
    setkeys(false);
  }
  static int32_t key(int code) { return real_input.kb.keys[code]; }
  static int32_t pad_key(int index) { return real_input.joys[0].keys[index]; }
};

TEST_F(InputUpdate, TapAndHold) {
  headless_queue_press(30);
  tick(50);
  // The queued press goes down and up within one step, so the press bits arrive without kKeyHeld
  // and the held time stays 0.
  EXPECT_EQ(key(30), kKeyPressed | kKeyNewPress);
  EXPECT_EQ(real_input.kb.key_down_ms[30], 0);
  tick(50);
  EXPECT_EQ(key(30), 0);

  headless_queue_step({{31, true}});
  tick(50);
  EXPECT_EQ(key(31), kKeyHeld | kKeyPressed | kKeyNewPress);
  EXPECT_EQ(real_input.kb.key_down_ms[31], 50);
  for (int i = 0; i < 3; ++i) tick(40);
  EXPECT_EQ(key(31), kKeyHeld);
  // The press tick counts in full: 50 + 3 * 40 = 170.
  EXPECT_EQ(real_input.kb.key_down_ms[31], 170);
}

TEST_F(InputUpdate, ElapsedTimeIsClamped) {
  tick(400);
  // The interval is capped at 255 ms, so a long stall cannot add 400 ms to the held times at once.
  EXPECT_EQ(real_input.elapsed_ms, 255);
  tick(17);
  EXPECT_EQ(real_input.elapsed_ms, 17);
  fake_now -= 1;   // a clock that went back gives no negative interval
  setkeys(false);
  EXPECT_EQ(real_input.elapsed_ms, 0);
}

TEST_F(InputUpdate, CombinedKeys) {
  headless_queue_step({{scRightShift, true}, {scNumpadEnter, true}, {scLeftWin, true}});
  tick(50);
  EXPECT_EQ(key(scShift), kKeyHeld | kKeyPressed | kKeyNewPress);
  EXPECT_EQ(key(scAnyEnter), kKeyHeld | kKeyPressed | kKeyNewPress);
  EXPECT_EQ(key(scWin), kKeyHeld | kKeyPressed | kKeyNewPress);
  // Only the combined code follows the numpad key; the main Enter key must not appear pressed.
  EXPECT_EQ(key(scEnter), 0);
}

TEST_F(InputUpdate, AltPressArrivesOnRelease) {
  headless_queue_step({{scUnfilteredAlt, true}});
  tick(50);
  EXPECT_EQ(key(scAlt), kKeyHeld) << "the press is held back while Alt is down";
  tick(50);
  EXPECT_EQ(key(scAlt), kKeyHeld);
  headless_queue_step({{scUnfilteredAlt, false}});
  tick(50);
  // The press bits come in the tick of the release, when kKeyHeld is already gone. Waiting until
  // then lets the update see whether Alt was part of a chord, as in the tests below.
  EXPECT_EQ(key(scAlt), kKeyPressed | kKeyNewPress);
  tick(50);
  EXPECT_EQ(key(scAlt), 0);
}

TEST_F(InputUpdate, AltEnterIsNeitherEnterNorAlt) {
  // One step is read per tick: Alt alone, then Enter and Ctrl on top of it, then everything
  // released.
  headless_queue_step({{scUnfilteredAlt, true}});
  headless_queue_step({{scEnter, true}, {scCtrl, true}});
  headless_queue_step({{scUnfilteredAlt, false}, {scEnter, false}, {scCtrl, false}});
  tick(50);
  tick(50);
  EXPECT_EQ(key(scEnter), kKeyHeld);
  EXPECT_EQ(key(scCtrl), kKeyHeld) << "Ctrl presses are chords while Alt is down";
  // The chord still has to be readable somewhere, so the combined Enter code keeps the press bits
  // that scEnter loses.
  EXPECT_EQ(key(scAnyEnter), kKeyHeld | kKeyPressed | kKeyNewPress);
  tick(50);
  // Enter used up the held-back Alt press, so letting go of Alt delivers nothing.
  EXPECT_EQ(key(scAlt), 0);
  EXPECT_EQ(key(scEnter), 0);
}

// A quick chord brings both presses in one read: held on, or already let go.
TEST_F(InputUpdate, AltEnterWithinOneTickIsNeitherEnterNorAlt) {
  const std::vector<std::vector<HeadlessKeyEvent>> chords = {
      {{scUnfilteredAlt, true}, {scEnter, true}},
      {{scUnfilteredAlt, true}, {scEnter, true}, {scEnter, false}, {scUnfilteredAlt, false}},
  };
  for (const auto& chord : chords) {
    SCOPED_TRACE(chord.size());
    headless_queue_step(chord);
    // The idle step keeps the first chord held for one more tick. The release step after it
    // changes nothing for the second chord, so both can share the checks.
    headless_queue_idle(1);
    headless_queue_step({{scEnter, false}, {scUnfilteredAlt, false}});
    tick(50);
    EXPECT_EQ(key(scEnter) & kKeyPressed, 0);
    EXPECT_EQ(key(scAlt) & kKeyPressed, 0);
    // kKeyHeld is masked out because the two chords differ in it: one is still down at the end of
    // the read, the other is not.
    EXPECT_EQ(key(scAnyEnter) & (kKeyPressed | kKeyNewPress), kKeyPressed | kKeyNewPress);
    for (int i = 0; i < 3; ++i) {
      tick(50);
      EXPECT_EQ(key(scAlt) & kKeyPressed, 0) << "no Alt press when Alt is let go";
      EXPECT_EQ(key(scEnter) & kKeyPressed, 0);
    }
    // A press still waiting here would leak into the next chord.
    EXPECT_EQ(real_input.kb.delayed_alt_keydown, 0);
  }
}

TEST_F(InputUpdate, LosingFocusDropsTheHeldBackAlt) {
  headless_queue_step({{scUnfilteredAlt, true}});
  tick(50);
  // Focus goes before the release is read, so without special care the release would deliver an
  // Alt press meant for another window.
  headless_window_state.focused = 0;   // Alt+Tab away
  headless_queue_step({{scUnfilteredAlt, false}});
  tick(50);
  headless_window_state.focused = 1;
  tick(50);
  EXPECT_EQ(key(scAlt), 0);
  EXPECT_EQ(real_input.kb.delayed_alt_keydown, 0);
}

TEST_F(InputUpdate, StickDirections) {
  io_get_joystick_state = fake_joystick;
  struct Case {
    int x, y;
    std::vector<int> marked;   // indexes 17 left, 18 right, 19 up, 20 down
  };
  // A direction counts from 500 on, the threshold included: 400 marks nothing, while 500 with -500
  // marks right and up. Negative y is up.
  const Case cases[] = {
      {700, 0, {18}},        {400, 0, {}},     {500, -500, {18, 19}},
      {0, 800, {20}},        {-600, 0, {17}},  {-500, 500, {17, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // Without a centred tick in between, the change from (-600, 0) to (-500, 500) would leave
    // index 17 merely held, with no press bits.
    pad = IOJoystickState{};
    tick(50);   // everything released first
    pad.axes[0] = c.x;
    pad.axes[1] = c.y;
    tick(50);
    for (int index = 17; index <= 20; ++index) {
      const bool want = std::find(c.marked.begin(), c.marked.end(), index) != c.marked.end();
      EXPECT_EQ(pad_key(index), want ? (kKeyHeld | kKeyPressed | kKeyNewPress) : 0)
          << "index " << index;
    }
  }
}

TEST_F(InputUpdate, GamepadButtonsHatAndTriggers) {
  io_get_joystick_state = fake_joystick;
  // A press shorter than a frame still arrives, through buttons_new.
  pad.buttons_new = 1 << 2;
  pad.hats[0] = 4;   // up
  tick(50);
  // Bit n of the button words becomes index n + 1, so bit 2 arrives at 3. It has no kKeyHeld,
  // because buttons_down never had the bit.
  EXPECT_EQ(pad_key(3), kKeyPressed | kKeyNewPress);
  EXPECT_EQ(pad_key(19), kKeyHeld | kKeyPressed | kKeyNewPress);

  pad.buttons_new = 0;
  pad.buttons_down = 1;
  tick(50);
  EXPECT_EQ(pad_key(1), kKeyHeld | kKeyPressed | kKeyNewPress);
  EXPECT_EQ(pad_key(3), 0);
  tick(50);
  EXPECT_EQ(pad_key(1), kKeyHeld);
  EXPECT_EQ(real_input.joys[0].key_down_ms[1], 100);   // the press tick counts too

  // On a controller the triggers are axes 4 and 5 and the hat is not read.
  JoystickInfo info;
  // The hat still says up from before, so index 19 falling to 0 below shows that it is ignored.
  info.controller = 1;
  pad.info = &info;
  pad.axes[4] = 501;
  // Triggers need more than 500, unlike the stick directions, where 500 itself is enough: axis 4
  // at 501 sets index 12, axis 5 at 500 leaves 13 clear.
  pad.axes[5] = 500;
  tick(50);
  EXPECT_EQ(pad_key(12), kKeyHeld | kKeyPressed | kKeyNewPress);
  EXPECT_EQ(pad_key(13), 0);
  EXPECT_EQ(pad_key(19), 0);
}

TEST_F(InputUpdate, NoJoyLeavesEveryGamepadWordZero) {
  io_get_joystick_state = fake_joystick;
  joysticks_disabled = 1;
  pad.buttons_down = 0xFF;
  pad.axes[0] = 1000;
  // Several ticks, so that a button getting through would also show as a growing held time.
  for (int i = 0; i < 3; ++i) tick(50);
  for (const JoystickState& js : real_input.joys) {
    for (size_t i = 0; i < js.keys.size(); ++i) {
      EXPECT_EQ(js.keys[i], 0);
      EXPECT_EQ(js.key_down_ms[i], 0);
    }
  }
}

TEST_F(InputUpdate, TextInputRequestGoesOutOnlyOnChange) {
  io_enable_textinput = count_enable_textinput;
  setkeys(true);
  setkeys(true);
  EXPECT_EQ(textinput_enabled, -1);
  // The second identical request is swallowed; the back end hears only the change from off to on.
  EXPECT_EQ(enable_textinput_calls, 1);
  setkeys(false);
  setkeys(false);
  EXPECT_EQ(enable_textinput_calls, 2);

  native_text_input_disabled = -1;
  setkeys(true);
  // With native text input disabled the request is dropped altogether, and the flag stays 0.
  EXPECT_EQ(enable_textinput_calls, 2);
  EXPECT_EQ(textinput_enabled, 0);
}

// ---- The polling thread ----------------------------------------------------------------------

// Runs a scripted sequence of key steps and returns the keyboard words after
// each tick. Direct: the back end's own io_keybits. Polled: the table's
// generic io_keybits over the pending keys, with one poll per step; the
// headless back end's io_keybits then only applies the step.
std::vector<std::vector<int32_t>> run_script(const std::vector<std::vector<HeadlessKeyEvent>>& steps,
                                             bool polled) {
  // Kept for two uses: in polled mode it still has to apply the queued steps, and at the end it
  // goes back into the table.
  void (*backend_keybits)(int32_t[128]) = io_keybits;
  if (polled) io_keybits = gfxio_default::keybits;
  std::vector<std::vector<int32_t>> out;
  for (const auto& step : steps) {
    headless_queue_step(step);
    if (polled) {
      int32_t scratch[128] = {};
      backend_keybits(scratch);   // the key changes happen now
      // The pass runs on the test's own thread, so it falls exactly between the key change and the
      // tick.
      polling_thread_pass();
    }
    fake_now += 0.05;
    setkeys(false);
    out.push_back(real_input.kb.keys);
  }
  io_keybits = backend_keybits;
  return out;
}

TEST_F(InputUpdate, PolledKeysGiveTheSameBitsAsDirectOnes) {
  const std::vector<std::vector<HeadlessKeyEvent>> steps = {
      {{30, true}},
      {},
      {{31, true}, {scUnfilteredAlt, true}},
      {{30, false}},
      {{scUnfilteredAlt, false}},
      {{scLeftShift, true}},
      {{31, false}, {scLeftShift, false}},
      {},
  };
  const auto direct = run_script(steps, false);
  // Both runs have to begin from the same reset state, or the comparison would pick up leftovers
  // of the first.
  reset_input_state();
  headless_backend_reset();
  const auto polled = run_script(steps, true);
  ASSERT_EQ(direct.size(), polled.size());
  for (size_t i = 0; i < direct.size(); ++i) EXPECT_EQ(direct[i], polled[i]) << "tick " << i;
  // Guards against two runs that agree only because neither saw a key.
  EXPECT_EQ(direct[2][31], kKeyHeld | kKeyPressed | kKeyNewPress);
}

TEST_F(InputUpdate, PollsBetweenFrames) {
  void (*backend_keybits)(int32_t[128]) = io_keybits;
  io_keybits = gfxio_default::keybits;
  int32_t scratch[128] = {};

  // Seen by one poll, released before the frame: a press without a hold.
  headless_queue_step({{40, true}});
  backend_keybits(scratch);
  // This poll sees key 40 down and the next one sees it up. The generic keybits then reports a
  // press from the gathered bits, but no hold.
  polling_thread_pass();
  headless_queue_step({{40, false}});
  backend_keybits(scratch);
  polling_thread_pass();
  tick(50);
  EXPECT_EQ(key(40), kKeyPressed | kKeyNewPress);
  tick(50);
  EXPECT_EQ(key(40), 0);

  // Down and up between two polls: lost.
  headless_queue_press(41);
  backend_keybits(scratch);
  polling_thread_pass();
  tick(50);
  EXPECT_EQ(key(41), 0);

  // Mouse clicks gather until the generic io_mousebits reads them.
  headless_mouse.buttons = 1;
  polling_thread_pass();
  headless_mouse.buttons = 0;
  polling_thread_pass();
  // The click stays recorded after the button is up, while pending_buttons follows the latest
  // poll.
  EXPECT_EQ(pending_clicks, 1);
  EXPECT_EQ(pending_buttons, 0);
  io_keybits = backend_keybits;
}

TEST_F(InputUpdate, RealPollingThreadFeedsTheGenericKeybits) {
  void (*backend_keybits)(int32_t[128]) = io_keybits;
  io_keybits = gfxio_default::keybits;
  ASSERT_FALSE(polling_thread_running());
  start_polling_thread();
  ASSERT_TRUE(polling_thread_running());

  int32_t scratch[128] = {};
  headless_queue_step({{scSpace, true}});
  backend_keybits(scratch);
  // Wait for two whole passes after the change (no time limit is asserted;
  // the bound only keeps a broken thread from hanging the test).
  const int64_t seen = polling_thread_pass_count();
  // At most 2000 waits of 5 ms, about ten seconds.
  for (int i = 0; i < 2000 && polling_thread_pass_count() < seen + 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(polling_thread_pass_count(), seen + 2);
  tick(50);
  EXPECT_EQ(key(scSpace), kKeyHeld | kKeyPressed | kKeyNewPress);

  // Stopped through the hook instead of directly, to show that the table is wired to the real
  // function.
  gfx_backend_hooks.stop_polling_thread();
  EXPECT_FALSE(polling_thread_running());
  io_keybits = backend_keybits;
}

TEST_F(InputUpdate, SwitchHooksForgetTheOldBackEndsInput) {
  EXPECT_EQ(gfx_backend_hooks.stop_polling_thread, &stop_polling_thread);
  ASSERT_EQ(gfx_backend_hooks.reset_input_for_switch, &reset_input_for_switch);
  textinput_enabled = -1;
  real_input.joys[2].keys[5] = kKeyHeld;
  replay_input.joys[0].state.axes[0] = 900;
  // A single binding stands in for the old list, so finding 22 entries afterwards proves that the
  // defaults were rebuilt.
  real_input.keybinds[0] = {{scEsc, ccUse, 0}};
  gamepad_layout = -1;
  gfx_backend_hooks.reset_input_for_switch();
  EXPECT_EQ(real_input.keybinds[0].size(), 22u) << "the layout is read again with the bindings";
  EXPECT_EQ(replay_input.keybinds[3].size(), 9u);
  EXPECT_EQ(textinput_enabled, 0);
  EXPECT_EQ(real_input.joys[2].keys[5], 0);
  EXPECT_EQ(replay_input.joys[0].state.axes[0], 0);
}

TEST_F(InputUpdate, SuspendedRecordingLeavesNoTrace) {
  // Only an open recording can be suspended.
  const std::string recording = ::testing::TempDir() + "suspended.qndkeys";
  start_recording_input(recording);
  headless_queue_step({{30, true}});
  tick(50);
  // The snapshot as it is now, with key 30 freshly pressed, is what resume has to bring back.
  suspend_input_recording();
  headless_queue_step({{30, false}, {31, true}});
  tick(50);
  EXPECT_EQ(key(31), kKeyHeld | kKeyPressed | kKeyNewPress);
  resume_input_recording();
  // The back end has released key 30 meanwhile, yet its press bits return and key 31 vanishes: the
  // suspended tick is undone in the snapshot.
  EXPECT_EQ(key(30), kKeyHeld | kKeyPressed | kKeyNewPress);
  EXPECT_EQ(key(31), 0);
  // The recording has to be closed before the file is removed, since some platforms refuse to
  // delete an open file.
  stop_recording_input("", 5);
  std::remove(recording.c_str());
}

}  // namespace
