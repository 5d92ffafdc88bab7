// The debug keys and the debug menu: the captions in each state, choosing a
// caption, and the keys on the map screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "backends/pacing.h"
#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "debug/debug_menu.h"
#include "debug/debug_state.h"
#include "debug/frame_profiler.h"
#include "game/commandline.h"
#include "game/main_loop_requests.h"
#include "game/map_screen.h"
#include "game/needs_debug.h"
#include "menus/textbox.h"
#include "script/script_cache.h"
#include "core/needs_backends.h"
#include "core/shared_misc.h"
#include "support/game_state_hooks.h"
#include "support/headless_screen.h"

namespace {

// SetUp points debug_menu_error_count at a lambda that returns this variable, so a test sets the
// error count in the log caption by assigning here. SetUp zeroes it because it outlives a single
// test.
int fake_errors = 0;

// The debug actions work on globals, so the fixture puts them into a known state before a test and
// restores gen, the text box flag and the tick rate afterwards. Tests drive debug_menu_keys in two
// ways: tick() plays key presses, choose() names a caption.
class DebugMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen_ = gen;
    // The tests index gen up to word 235, which would run past the end of a shorter vector.
    if (gen.size() < 500) gen.resize(500, 0);
    // Word 205 decides which mode line is listed: 0 offers the switch to debug mode, 1 the switch
    // to release mode.
    gen[205] = 0;
    debug_menu_error_count = [] { return fake_errors; };
    fake_errors = 0;
    reset_debug_state();
    cpu_usage_mode = 0;
    script_debugger_flags = 0;
    script_profiling = command_profiling = false;
    txt.showing = false;
    clear_main_loop_requests();
    // The tick-rate tests count from 55: one step faster must give 54, one slower 56.
    set_speedcontrol(55);
    clear_keys();
  }
  void TearDown() override {
    clear_keys();
    // Assigning the whole saved vector also undoes the resize in SetUp.
    gen = saved_gen_;
    txt.showing = false;
    reset_debug_state();
    set_speedcontrol(55);
  }
  static void clear_keys() {
    for (auto& k : active_input_state().kb.keys) k = 0;
  }
  // One tick of the debug keys with the listed keys newly pressed and the
  // held ones down.
  static void tick(std::initializer_list<int> pressed, std::initializer_list<int> held = {}) {
    // The order matters: held keys are written before pressed ones, so a scancode in both lists
    // ends up as newly pressed.
    clear_keys();
    KeyboardState& kb = active_input_state().kb;
    // A held key lacks the new-press bit, so a modifier counts as down without setting off an
    // action of its own.
    for (int sc : held) kb.keys[size_t(sc)] = kKeyHeld;
    for (int sc : pressed) kb.keys[size_t(sc)] = kKeyHeld | kKeyPressed | kKeyNewPress;
    // With neither captions nor chosen filled in, the query makes debug_menu_keys answer the
    // keyboard.
    DebugActionQuery query;
    debug_menu_keys(query);
    // Without this the press would still be in the shared key array for whatever reads it next.
    clear_keys();
  }
  static void choose(const std::string& caption) {
    DebugActionQuery query;
    // Engaging captions puts debug_menu_keys into menu mode, where the action is picked by its
    // caption and not by a key.
    query.captions.emplace();
    query.chosen = caption;
    debug_menu_keys(query);
  }
  std::vector<int32_t> saved_gen_;
};

// These six lines head the list on the plain map screen. In other states a single F1 line takes
// their place, so they are kept apart from the common lines.
const std::vector<std::string> kMapTools = {
    "Minimap (F1)",       "Teleport tool (Shft/Ctrl-F1)", "Quick-save (F2)",
    "Save menu (Shft/Ctrl-F2)", "Quick-load (F3)",        "Load menu (Shft/Ctrl-F3)"};

// Builds the full list for a state in which only the head differs. The common part has 43 lines,
// so the map screen gives 6 + 43 = 49 and a state with one F1 line gives 1 + 43 = 44. The
// comparison is by position, so a new debug action has to be added here at its place in the menu.
std::vector<std::string> expected_captions(const std::vector<std::string>& first) {
  std::vector<std::string> list = first;
  for (const char* c :
       {"Tag debugger (F4)", "View/edit slice tree (Shft/Ctrl-F4)", "Data reload menu (F5)",
        "NPC info overlay (F6)", "Show CPU usage (Shft/Ctrl-F6)", "Move the camera (F7)",
        "Engine Settings menu (S/C-F7)", "Debug menu (F8)", "View g_debug.txt log (S/C-F8)",
        "Start script profiling (S/C-F9)", "Start script+command profiling",
        "Start specific command profiling", "Script debugger (F10)", "Toggle script logging (S/C-F10)",
        "Walk through walls (F11)", "Macro record/replay menu (S/C-F11)", "Screenshot (F12)",
        "Record .gif video (Shft/Ctrl-F12)", "Pause game (Pause)", "Increase tick rate (Ctrl +)",
        "Decrease tick rate (Ctrl -)", "[Hold down to speed up:] (Shift+Tab)",
        "Show frames-per-second (Ctrl ~)", "Toggle window resizability", "Zoom to 1x", "Zoom to 2x",
        "Zoom to 3x", "Zoom to 4x", "List slices to g_debug.txt", "Realign leader to grid",
        "Enable achievements debug logging", "Edit general preference bitsets",
        "Edit backcompat bitsets", "Edit battle system bitsets", "Show/test battle formations here",
        "Show/test any battle formation", "Enable/disable random battles",
        "(Advanced) Manipulate gen() array", "(Advanced) Manipulate gmap() array",
        "View/edit quendaro_config.ini", "View/edit gameconfig.ini",
        "Switch to debug mode (show errors)", "Mouse Options"})
    list.push_back(c);
  return list;
}

TEST_F(DebugMenu, CaptionsFollowTheState) {
  EXPECT_EQ(debug_menu_captions(), expected_captions(kMapTools));

  // The CPU overlay claims F1 for its help, so all six map tools leave the list, not just the
  // minimap line.
  cpu_usage_mode = 1;
  EXPECT_EQ(debug_menu_captions(), expected_captions({"Help for CPU usage (F1)"}));
  cpu_usage_mode = 0;

  txt.showing = true;
  EXPECT_EQ(debug_menu_captions(), expected_captions({"See textbox info (F1)"}));
  // The engine's true is -1. With the overlay on, F1 has nothing more to offer for the text box,
  // although the box is still showing.
  textbox_info_on = -1;
  EXPECT_EQ(debug_menu_captions(), expected_captions(kMapTools)) << "the overlay already on: map tools again";
  txt.showing = false;
  textbox_info_on = 0;

  script_profiling = true;
  // Profiling alters several lines at once: the start line turns into a stop line and two further
  // start lines go. Searching for those lines avoids spelling out a second full list.
  std::vector<std::string> caps = debug_menu_captions();
  EXPECT_NE(std::find(caps.begin(), caps.end(), "Stop script profiling (S/C-F9)"), caps.end());
  EXPECT_EQ(std::find(caps.begin(), caps.end(), "Start script+command profiling"), caps.end());
  EXPECT_EQ(std::find(caps.begin(), caps.end(), "Start specific command profiling"), caps.end());
  script_profiling = false;

  fake_errors = 3;
  caps = debug_menu_captions();
  EXPECT_NE(std::find(caps.begin(), caps.end(), "View g_debug.txt: 3 errors (S/C-F8)"), caps.end());

  // The mode line is the last but one, just before the mouse options, so it is checked by its
  // distance from the end.
  gen[205] = 1;
  caps = debug_menu_captions();
  EXPECT_EQ(caps.back(), "Mouse Options");
  EXPECT_EQ(caps[caps.size() - 2], "Switch to release mode (hide errors)");
}

TEST_F(DebugMenu, ChooseModeRunsOnlyTheChosenAction) {
  choose("Walk through walls (F11)");
  // Switches hold -1 for on and 0 for off, so these checks compare with -1 and not with 1.
  EXPECT_EQ(walk_through_walls, -1);
  EXPECT_EQ(debug_notification, "Walk through walls: YES");
  EXPECT_EQ(debug_notification_ticks, 36);
  // These modes belong to other actions in the same pass; their staying 0 shows that the caption
  // match let no other action run.
  EXPECT_EQ(tag_debugger_mode, 0);
  EXPECT_EQ(game_paused, 0);
  EXPECT_EQ(npc_info_mode, 0);

  // The lines that only name a key do nothing.
  debug_notification_ticks = 0;
  // The countdown has just been zeroed, so a notification from one of these captions would leave
  // it above zero. The walking switch still at -1 shows that the earlier action did not run again.
  for (const char* caption : {"Debug menu (F8)", "[Hold down to speed up:] (Shift+Tab)", "no such line"}) {
    choose(caption);
    EXPECT_EQ(debug_notification_ticks, 0) << caption;
    EXPECT_EQ(walk_through_walls, -1) << caption;
  }

  choose("Enable/disable random battles");
  EXPECT_EQ(random_battles_off, -1);
  EXPECT_EQ(debug_notification, "Random battles disabled");
  EXPECT_EQ(debug_notification_ticks, 50);

  // The two captions exclude each other. The first is offered while word 205 is 0 and sets it to
  // 1, which is the state in which the second is offered.
  choose("Switch to debug mode (show errors)");
  EXPECT_EQ(gen[205], 1);
  choose("Switch to release mode (hide errors)");
  EXPECT_EQ(gen[205], 0);

  // The tick-rate line is listed once and changes the rate once.
  choose("Increase tick rate (Ctrl +)");
  // speedcontrol is the length of a tick in milliseconds, so raising the rate lowers it: 55
  // becomes 54. A second match within the pass would have given 53.
  EXPECT_EQ(int(speedcontrol), 54);
  EXPECT_EQ(debug_notification, "54ms/frame");
}

TEST_F(DebugMenu, KeysStepTheOverlaysAndSwitchEachOtherOff) {
  // Two overlays start switched on, so one press of F4 has to clear both.
  cpu_usage_mode = 2;
  script_debugger_flags = 1;
  // The function keys F1 to F10 have consecutive scancodes, so scF1 + 3 is F4, scF1 + 5 is F6 and
  // scF1 + 9 is F10.
  tick({scF1 + 3});
  EXPECT_EQ(tag_debugger_mode, 1);
  EXPECT_EQ(script_debugger_flags, 0);
  EXPECT_EQ(cpu_usage_mode, 0);
  tick({scF1 + 3});
  EXPECT_EQ(tag_debugger_mode, 2);
  // The third press closes the cycle: 0, 1, 2 and back to 0.
  tick({scF1 + 3});
  EXPECT_EQ(tag_debugger_mode, 0);

  tick({scF1 + 5});
  tick({scF1 + 5});
  EXPECT_EQ(npc_info_mode, 2);
  // The NPC overlay stays at 2 while the CPU overlay comes on, so these two can be shown together,
  // unlike the tag debugger and the CPU overlay.
  tick({scF1 + 5}, {scShift});
  EXPECT_EQ(npc_info_mode, 2) << "Shift+F6 is the CPU overlay, not the NPC overlay";
  EXPECT_EQ(cpu_usage_mode, 1);

  tick({scF1 + 9});
  EXPECT_EQ(script_debugger_flags, 1);
  EXPECT_EQ(cpu_usage_mode, 0);

  tick({scF11}, {scCtrl});
  EXPECT_EQ(walk_through_walls, 0) << "F11 with Ctrl held is no debug key";
  tick({scF11});
  EXPECT_EQ(walk_through_walls, -1);
}

TEST_F(DebugMenu, TickRateKeysClampAndGiveWayToTheTagDebugger) {
  // Scancodes of the = and - keys on the main keyboard and of + on the number pad.
  constexpr int kEquals = 13, kMinus = 12, kNumpadPlus = 78;
  tick({kEquals}, {scCtrl});
  EXPECT_EQ(int(speedcontrol), 54);
  EXPECT_EQ(debug_notification, "54ms/frame");
  EXPECT_EQ(debug_notification_ticks, 60);
  tick({kMinus}, {scCtrl});
  EXPECT_EQ(int(speedcontrol), 55);
  // The rate is 55 here. The two keys do not cancel out: the tick ends one millisecond longer.
  tick({kEquals, kMinus}, {scCtrl});
  EXPECT_EQ(int(speedcontrol), 56) << "both in one tick: +1";

  // 5 ms is the shortest tick the keys allow and 200 ms the longest; a press at either limit
  // leaves the value alone.
  set_speedcontrol(5);
  tick({kEquals}, {scCtrl});
  EXPECT_EQ(int(speedcontrol), 5);
  set_speedcontrol(200);
  tick({kMinus}, {scCtrl});
  EXPECT_EQ(int(speedcontrol), 200);

  set_speedcontrol(55);
  tag_debugger_mode = 1;
  // While the tag debugger is open, Ctrl with plus belongs to it, so the rate must stay at 55.
  tick({kNumpadPlus}, {scCtrl});
  EXPECT_EQ(int(speedcontrol), 55);
  tag_debugger_mode = 0;
}

TEST_F(DebugMenu, PauseShowsUntilUnpaused) {
  tick({scPause});
  EXPECT_EQ(game_paused, -1);
  EXPECT_EQ(debug_notification, "PAUSED");
  // The largest 32-bit signed value keeps the notice up for as long as the game is paused.
  // Unpausing therefore has to zero the countdown itself, as it would not run out in any useful
  // time.
  EXPECT_EQ(debug_notification_ticks, 2147483647);
  tick({scPause});
  EXPECT_EQ(game_paused, 0);
  EXPECT_EQ(debug_notification_ticks, 0);
}

TEST_F(DebugMenu, CancelledLoadMenuLeavesNoRequest) {
  // Without the slot menus the load menu is cancelled (-1); a quit choice is
  // -2: neither may become a request.
  load_request = 0;
  // Shift+F3 opens the load menu, where plain F3 would quick-load.
  tick({scF1 + 2}, {scShift});
  EXPECT_EQ(load_request, 0);
}

TEST_F(DebugMenu, KeysAnswerOnlyWhenEnabled) {
  // SetUp resets neither the command line flag nor preference bit 8, so the test saves both and
  // puts them back at the end.
  const bool saved = cmdline.debug_keys;
  const int saved_bit = preference_bit(8);
  cmdline.debug_keys = false;
  // Bit 8 works in reverse: set, it turns the debug keys off. The three cases are flag off with
  // bit set, which disables; flag on with bit set, which enables; and flag off with bit clear,
  // which enables.
  set_preference_bit(8, 1);
  EXPECT_FALSE(debug_keys_enabled());
  // The key is written straight into the array because tick() calls debug_menu_keys directly and
  // would pass by the enabled check in debug_keys_tick.
  active_input_state().kb.keys[size_t(scF1 + 3)] = kKeyHeld | kKeyPressed | kKeyNewPress;
  debug_keys_tick();
  EXPECT_EQ(tag_debugger_mode, 0);
  // The F4 press is still in the array, so turning the flag on is the one difference between the
  // two calls.
  cmdline.debug_keys = true;
  EXPECT_TRUE(debug_keys_enabled());
  debug_keys_tick();
  EXPECT_EQ(tag_debugger_mode, 1);
  cmdline.debug_keys = false;
  set_preference_bit(8, 0);
  EXPECT_TRUE(debug_keys_enabled());
  set_preference_bit(8, saved_bit);
  cmdline.debug_keys = saved;
}

// The window's own actions, on pages of the headless back end.
class DebugMenuWindow : public DebugMenu {
 protected:
  // As a member it is built before SetUp runs and destroyed after TearDown, so the pages exist for
  // the whole test.
  test_support::HeadlessScreen screen;
};

TEST_F(DebugMenuWindow, LockingTheResolutionGivesThePagesTheGamesColourDepthAgain) {
  // Words 194 and 195 hold the game's width and height; locking has to bring the resolution back
  // to them.
  gen[194] = 320;
  gen[195] = 200;
  gen[235] = 1;   // the game's pages are 32-bit
  // The pages are made 8-bit on purpose, against word 235, so that a lock which merely kept the
  // current depth would be noticed.
  switch_to_8bit_vpages();
  ASSERT_FALSE(with_32bit_vpages());
  unlock_resolution(0, 0);
  ASSERT_TRUE(resolution_unlocked());
  choose("Toggle window resizability");
  EXPECT_FALSE(resolution_unlocked());
  EXPECT_TRUE(with_32bit_vpages());
  EXPECT_EQ(debug_notification, "Window resizable: NO");
  EXPECT_EQ(get_resolution().w, 320);
  // The page depth is global, so it is set back to 8-bit before the next test.
  switch_to_8bit_vpages();
}

}  // namespace
