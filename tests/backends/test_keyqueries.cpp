// Key queries over the input snapshot: bad codes and players, the repeat
// delays on a clock the test advances, control codes through the default
// bindings, numpad twins, "any key" and the waits.
#include <gtest/gtest.h>

#include <vector>

#include "backends/display_startup.h"
#include "backends/gfxio_defaults.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/keyqueries.h"
#include "backends/mouse.h"
#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/xypair.h"
#include "support/backends_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

double fake_now = 0;
double fake_clock() { return fake_now; }
void fake_sleep(int ms) { fake_now += ms / 1000.0; }

class KeyQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_backend_install();
    gfxio_default::reset_mousebits_state();
    reset_input_state();
    reset_input_update();
    reset_mouse_state();
    flip_gamepad_buttons_by_layout();
    fake_now = 100.0;
    set_pacing_clock(fake_clock, fake_sleep);
    setkeys(false);   // starts the interval clock
    saved_gen = gen;
  }
  void TearDown() override {
    gen = saved_gen;
    set_pacing_clock(nullptr, nullptr);
    reset_input_state();
    reset_input_update();
    reset_mouse_state();
    headless_backend_uninstall();
  }

  // One tick of `ms` milliseconds in which these key events happen.
  void tick(int ms, const std::vector<HeadlessKeyEvent>& events = {}) {
    fake_now += ms / 1000.0;
    headless_queue_step(events);
    setkeys(false);
  }

  static void set_preference_bit(int n) {
    // Preference bits 48.. live in general-data word 222.
    if (gen.size() < 300) gen.resize(300);
    gen[222] |= 1 << (n - 48);
  }

  std::vector<int32_t> saved_gen;
};

TEST_F(KeyQueriesTest, BadCodesAndPlayersGiveZero) {
  real_input.kb.keys[57] = 7;
  {
    LogCapture log;
    EXPECT_EQ(keyval(164), 0);
    EXPECT_EQ(keyval(-10), 0);
    EXPECT_TRUE(log.contains("PLAYER_KEYVAL: bad scancode 164"));
    EXPECT_TRUE(log.contains("PLAYER_KEYVAL: bad scancode -10"));
  }
  {
    LogCapture log;
    EXPECT_EQ(player_keyval(57, 5, nullptr, 0, 0, true, false), 0);
    EXPECT_EQ(player_keyval(57, 99, nullptr, 0, 0, true, false), 0);
    EXPECT_EQ(log.text(), "");   // silently
    EXPECT_EQ(player_keyval(57, -1, nullptr, 0, 0, true, false), 0);
    EXPECT_TRUE(log.contains("PLAYER_KEYVAL: Invalid player -1"));
  }
  EXPECT_EQ(keyval(57), 7);
  EXPECT_EQ(keyval(-9), 0);   // a valid control code with nothing held
}

TEST_F(KeyQueriesTest, BadBindingsAreReportedAndGiveZero) {
  real_input.kb.keys[57] = 7;
  real_input.keybinds[0].push_back(Keybind{0, ccUse, 0});
  {
    LogCapture log;
    EXPECT_EQ(keyval(ccUse), 0);
    EXPECT_TRUE(log.contains("INPUTSTATE.CONTROLKEY: Bad Keybind.scancode 0"));
  }
  real_input.keybinds[0].back().disabled = -1;   // disabled bindings are not looked at
  EXPECT_EQ(keyval(ccUse), 7);

  real_input.keybinds[1].push_back(Keybind{200, ccUse, 0});
  LogCapture log;
  EXPECT_EQ(player_keyval(ccAny, 1, nullptr, 0, 0, true, false), 0);
  EXPECT_TRUE(log.contains("KEYBOARDSTATE.ANYKEY: Bad Keybind.scancode"));
}

// The hold times (ms, as key_down_ms counts them) of the ticks in which a
// held key repeats, for a tick length: the first repeat waits 500 ms plus one
// rate of 55 ms unless long ticks bring it forward through the truncation.
struct RepeatCase {
  int tick_ms;
  std::vector<int> repeat_at;   // hold times up to 800 ms
};

class RepeatDelays : public KeyQueriesTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatDelays, HeldUseKeyRepeatsAfterTheWaitAtTheRate) {
  const RepeatCase& c = GetParam();
  tick(c.tick_ms, {{57, true}});   // Space: bound to Use
  EXPECT_EQ(keyval(ccUse), 7);
  std::vector<int> repeats;
  for (int held = 2 * c.tick_ms; held <= 800; held += c.tick_ms) {
    tick(c.tick_ms);
    ASSERT_EQ(real_input.kb.key_down_ms[57], held);
    const int bits = keyval(ccUse);
    ASSERT_TRUE(bits == 1 || bits == 3) << "hold " << held << " bits " << bits;
    if (bits == 3) repeats.push_back(held);
  }
  EXPECT_EQ(repeats, c.repeat_at);
}

INSTANTIATE_TEST_SUITE_P(
    TickLengths, RepeatDelays,
    ::testing::Values(RepeatCase{20, {560, 620, 680, 720, 780}},
                      RepeatCase{55, {605, 660, 715, 770}},
                      RepeatCase{60, {600, 660, 720, 780}},
                      RepeatCase{100, {500, 600, 700, 800}}));

TEST_F(KeyQueriesTest, EveryDefaultUseKeyGivesPressHeldAndRepeatBits) {
  for (int code : {29, 57, 28}) {
    SCOPED_TRACE(code);
    tick(50, {{code, true}});
    EXPECT_EQ(keyval(ccUse), 7);
    tick(50);
    EXPECT_EQ(keyval(ccUse), 1);
    int repeats = 0;
    for (int i = 0; i < 10; ++i) {
      tick(50);
      if (keyval(ccUse) == 3) ++repeats;
    }
    EXPECT_GT(repeats, 0);
    tick(50, {{code, false}});
    EXPECT_EQ(keyval(ccUse), 0);
  }
  // Gamepad A of player 1, as the gamepad update leaves it.
  real_input.joys[0].keys[1] = 7;
  EXPECT_EQ(keyval(ccUse), 7);
  EXPECT_EQ(keyval(ccCancel), 0);
  EXPECT_EQ(keyval(joyA), 7);
}

TEST_F(KeyQueriesTest, DefaultBindingsOfCancelMenuAndOtherPlayers) {
  real_input.kb.keys[scEsc] = 7;
  EXPECT_EQ(keyval(ccCancel), 7);
  EXPECT_EQ(keyval(ccMenu), 7);
  EXPECT_EQ(keyval(ccFlee), 7);
  EXPECT_EQ(keyval(ccUse), 0);
  // Player 2's defaults hold only gamepad bindings: no keyboard key at all.
  EXPECT_EQ(player_keyval(scEsc, 2, nullptr, 0, 0, true, false), 0);
  EXPECT_EQ(player_keyval(ccCancel, 2, nullptr, 0, 0, true, false), 0);
  EXPECT_EQ(player_keyval(scEsc, 1, nullptr, 0, 0, true, false), 7);
  EXPECT_EQ(player_keyval(scEsc, 1, nullptr, 0, 0, false, false), 0);
  // Player 2's Gamepad B cancels for everybody.
  real_input.kb.keys[scEsc] = 0;
  real_input.joys[1].keys[joyB - 127] = 7;
  EXPECT_EQ(player_keyval(ccCancel, 2, nullptr, 0, 0, true, false), 7);
  EXPECT_EQ(player_keyval(ccCancel, 1, nullptr, 0, 0, true, false), 0);
  EXPECT_EQ(keyval(ccCancel), 7);
}

TEST_F(KeyQueriesTest, NumpadTwinsFollowNumLockAndShift) {
  real_input.kb.keys[105] = 1;   // Numpad 8 held
  EXPECT_EQ(keyval(scUp), 1);
  real_input.kb.keys[scNumLock] = 1;   // Num Lock on
  EXPECT_EQ(keyval(scUp), 0);
  real_input.kb.keys[scShift] = 1;
  EXPECT_EQ(keyval(scUp), 1);
  numpad_remap = 0;
  EXPECT_EQ(keyval(scUp), 0);
  numpad_remap = -1;
}

TEST_F(KeyQueriesTest, LockKeysNeverRepeat) {
  real_input.kb.keys[scCapsLock] = 1;
  real_input.kb.key_down_ms[scCapsLock] = 5000;
  real_input.elapsed_ms = 200;
  EXPECT_EQ(keyval(scCapsLock), 1);
  EXPECT_EQ(key_held_ms(scCapsLock, 0, false), 5000);
}

TEST_F(KeyQueriesTest, ASecondArrowRepeatsOnTheSharedHoldTime) {
  tick(20, {{scLeft, true}});
  for (int i = 0; i < 29; ++i) tick(20);   // Left held 600 ms
  tick(20, {{scRight, true}});
  EXPECT_EQ(keyval(scRight), 7);
  int first_repeat = -1;
  for (int i = 1; i <= 10 && first_repeat < 0; ++i) {
    tick(20);
    if (keyval(scRight) == 3) first_repeat = i * 20;
  }
  // Far sooner than 500 ms after Right's own press.
  EXPECT_GT(first_repeat, 0);
  EXPECT_LE(first_repeat, 60);
  EXPECT_LT(real_input.kb.key_down_ms[scRight], 500);
}

TEST_F(KeyQueriesTest, AnyKeySkipsAltAndLockKeys) {
  for (int code : {56, 58, 69, 70, 98, 99}) real_input.kb.keys[code] = 7;
  EXPECT_EQ(any_key_scancode(false, false, 2), 0);
  real_input.kb.keys[30] = 7;
  EXPECT_EQ(any_key_scancode(false, false, 2), 30);
  EXPECT_EQ(any_key_scancode(false, false, 8), 0);

  real_input.kb.keys[30] = 0;
  real_input.joys[2].keys[joyX - 127] = 3;
  EXPECT_EQ(any_key_scancode(false, false, 1), 0);
  EXPECT_EQ(any_key_scancode(true, false, 1), joyX);
  real_input.joys[2].keys[joyX - 127] = 0;

  readmousestate()->buttons = 4;
  EXPECT_EQ(any_key_scancode(true, true, 2), 0);
  EXPECT_EQ(any_key_scancode(true, true, 1), 182);
  readmousestate()->release = 2;
  EXPECT_EQ(any_key_scancode(true, true, 2), 181);
}

TEST_F(KeyQueriesTest, ControlKeyTestsFollowPreferenceBits) {
  auto use_over_ticks = [this](bool (*test)()) {
    std::vector<bool> seen;
    tick(55, {{57, true}});
    seen.push_back(test());
    for (int i = 0; i < 12; ++i) {
      tick(55);
      seen.push_back(test());
    }
    tick(55, {{57, false}});
    return seen;
  };
  auto count = [](const std::vector<bool>& v) { return std::count(v.begin(), v.end(), true); };

  const auto plain = use_over_ticks(game_use_key);
  EXPECT_TRUE(plain[0]);
  EXPECT_GT(count(plain), 1);   // repeats

  set_preference_bit(58);
  const auto fresh_only = use_over_ticks(game_use_key);
  EXPECT_TRUE(fresh_only[0]);
  EXPECT_EQ(count(fresh_only), 1);
  EXPECT_EQ(count(use_over_ticks(game_battle_use_key)), 1);

  set_preference_bit(59);
  EXPECT_EQ(count(use_over_ticks(game_use_key)), 1);
  EXPECT_GT(count(use_over_ticks(game_battle_use_key)), 1);
}

TEST_F(KeyQueriesTest, EnterSpaceOrUseAndSluggishRepeat) {
  real_input.kb.keys[scNumpadEnter] = 0;
  real_input.kb.keys[scAnyEnter] = 7;
  EXPECT_TRUE(enter_space_or_use());
  real_input.kb.keys[scAnyEnter] = 1;
  EXPECT_FALSE(enter_space_or_use());

  // Held 520 ms in a 60 ms tick: the rate is both wait and interval, so
  // 250 crosses 500 now while 200 crossed 400 in an earlier tick.
  real_input.kb.keys[40] = 1;
  real_input.kb.key_down_ms[40] = 520;
  real_input.elapsed_ms = 60;
  EXPECT_TRUE(sluggish_keyval(40, 250));
  EXPECT_FALSE(sluggish_keyval(40, 200));
  EXPECT_EQ(keyval(40), 1);
}

TEST_F(KeyQueriesTest, ClearKeyPressesKeepsOnlyHeldAndRestartsTheDelay) {
  tick(20, {{scDown, true}});
  for (int i = 0; i < 30; ++i) tick(20);
  real_input.joys[0].keys[1] = 7;
  MouseInfo* m = readmousestate();
  m->clicks = 0xF;
  m->release = 0x13;
  m->dragging = 2;
  clear_key_presses();
  EXPECT_EQ(real_input.kb.keys[scDown], 1);
  EXPECT_EQ(real_input.kb.key_down_ms[scDown], 0);
  EXPECT_EQ(real_input.joys[0].keys[1], 1);
  EXPECT_EQ(m->clicks, 8);
  EXPECT_EQ(m->release, 0x10);
  EXPECT_EQ(m->dragging, 0);
  EXPECT_EQ(keyval(scDown), 1);
  // The delay starts again: no repeat for the next 500 ms.
  for (int i = 0; i < 24; ++i) {
    tick(20);
    ASSERT_EQ(keyval(ccDown), 1) << i;
  }
}

TEST_F(KeyQueriesTest, WaitForAnyKeyReturnsThePressedCode) {
  headless_queue_idle(3);
  headless_queue_press(scEsc);
  EXPECT_EQ(wait_for_any_key(false, 4, true), scEsc);
  EXPECT_EQ(headless_queued_steps(), 0);
}

TEST_F(KeyQueriesTest, WaitForAllKeysReleasedWaitsForEveryKeyIncludingAlt) {
  headless_queue_step({{30, true}, {scUnfilteredAlt, true}});
  headless_queue_idle(4);
  headless_queue_step({{30, false}});
  headless_queue_idle(2);
  headless_queue_step({{scUnfilteredAlt, false}});
  headless_queue_idle(5);
  wait_for_all_keys_released();
  // A lone Alt reports its press in the tick of its release, which keeps the
  // wait going one tick longer.
  EXPECT_EQ(headless_queued_steps(), 4);
  EXPECT_EQ(any_key_scancode(true, true, 1), 0);
}

}  // namespace

// The editors' nudge: the arrow controls repeat every 90 ms for single
// pixels and every 55 ms for larger steps; a drag with a given button adds
// the mouse's movement.
TEST_F(KeyQueriesTest, NudgeRepeatsAtItsFixedTimesAndFollowsADrag) {
  struct Case {
    int step, held_ms;
    XYPair expected;   // from (10, 10), Left held for held_ms at the end of a 10 ms tick
  } cases[] = {
      // The rate is both the wait and the interval: repeats at 2, 3, ...
      // times the rate.
      {1, 90, {10, 10}}, {1, 180, {9, 10}}, {1, 185, {9, 10}},  {1, 165, {10, 10}},
      {2, 55, {10, 10}}, {2, 110, {8, 10}}, {2, 170, {8, 10}},  {2, 180, {10, 10}},
      {5, 115, {5, 10}}, {5, 90, {10, 10}},
  };
  real_input.elapsed_ms = 10;
  for (const Case& c : cases) {
    real_input.kb.keys[scLeft] = 1;
    real_input.kb.key_down_ms[scLeft] = c.held_ms;
    real_input.kb.arrow_key_down_ms = c.held_ms;   // the arrows share one hold time
    XYPair pair{10, 10};
    const bool moved = xypair_nudge_by_input(pair, c.step, 0);
    EXPECT_EQ(moved, (pair != XYPair{10, 10}));
    EXPECT_EQ(pair, c.expected) << "step " << c.step << " held " << c.held_ms;
  }
  real_input.kb.keys[scLeft] = 0;

  MouseInfo* mouse = readmousestate();
  mouse->lastx = 40;
  mouse->lasty = 30;
  mouse->x = 43;
  mouse->y = 28;
  mouse->buttons = 2;   // the right button
  XYPair pair{0, 0};
  EXPECT_FALSE(xypair_nudge_by_input(pair, 1, 1)) << "the left button is not held";
  EXPECT_TRUE(xypair_nudge_by_input(pair, 1, 3));
  EXPECT_EQ(pair, (XYPair{3, -2}));
}
