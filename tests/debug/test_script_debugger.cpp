// The script debugger in this process: the stop decision over its modes,
// the step keys, stepping real scripts (a stand-in for the person at the
// keyboard presses the keys at each stop), and the panes as text.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "debug/script_debugger.h"
#include "debug/script_debugger_draw.h"
#include "debug/script_debugger_panes.h"
#include "debug/support_fake_scripts.h"
#include "fixtures/script_assembler.h"
#include "game/main_loop_requests.h"
#include "script/script_stack.h"
#include "script/script_timers.h"
#include "script/support_scripts.h"
#include "support/debug_state_hooks.h"

using namespace fixtures::qs;

namespace {

constexpr int kS = 31, kN = 49, kF = 33, kU = 22, kR = 19, kC = 46, kV = 47, kA = 30, kEsc = 1, kF2 = 60;

// What the debugger stood on at each stop, and the keys pressed there.
std::vector<std::string> stops;
// Filled on entry to a stop, before a key is handled, so it shows the flags the debugger opened
// with. An entry lines up with the same index in stops only where a test clears both together.
std::vector<int32_t> flags_at_stops;
// Keys still to be pressed, shared by the stops of a test: a key taken at one stop is gone at the
// next, and unused ones stay queued until SetUp clears them.
std::deque<int> keys;

// Describes the node the interpreter is on as "kind:id:argument@depth". A node starting 6, 115
// with curargn 2 in a frame of depth 1 gives "6:115:2@1". Without a current frame or code the
// answer is "none", which is how a stop after the last script has ended shows up.
std::string where_now() {
  if (!curvm.frame || !curvm.frame->code) return "none";
  const int32_t* node = curvm.frame->code + curvm.frame->ptr;
  return std::to_string(node[0]) + ":" + std::to_string(node[1]) + ":" + std::to_string(curvm.frame->curargn) +
         "@" + std::to_string(curvm.frame->depth);
}

// The first of three globals whose values each stop records beside the
// place, as "=a/b/c" (-1: none).
int32_t traced_global = -1;

// Appended to the place in press_keys_at_stop. With traced_global at 5 and globals 5 to 7 holding
// 1, 2 and 0 it gives "=1/2/0"; at -1 it adds nothing, so tests that don't trace compare bare
// places. The index plus two must lie inside global_variables.
std::string traced_values() {
  if (traced_global < 0) return "";
  std::string text = "=";
  for (int32_t i = 0; i < 3; ++i)
    text += (i ? "/" : "") + std::to_string(global_variables[size_t(traced_global + i)]);
  return text;
}

// Installed as the stop hook, in place of a person at the keyboard. It records the place, globals
// and flags first, because the keys that follow change the flags.
void press_keys_at_stop() {
  stops.push_back(where_now() + traced_values());
  flags_at_stops.push_back(script_debugger_flags);
  for (;;) {
    // An empty queue answers ESC, which clears the flags and leaves the debugger. That keeps the
    // loop from spinning when a test queued too few keys, and it is why tests that queue nothing
    // find the flags at 0 after a stop.
    const int key = keys.empty() ? kEsc : keys.front();
    if (!keys.empty()) keys.pop_front();
    // True means the key ended the stop. On false the debugger stays open and the next key is
    // taken, as with the keys that change the pane.
    if (script_debugger_key(key, 320, 200)) return;
  }
}

// Gives each test a reset debugger with the scripted keyboard attached. The recorders, the
// debugger's settings and the script data are globals, so what a test changes has to be undone
// here or in the test itself.
class ScriptDebugger : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_script_debugger();
    traced_global = -1;
    script_debugger_stop_hook = press_keys_at_stop;
    stops.clear();
    flags_at_stops.clear();
    keys.clear();
    // Two interface colours get values that are easy to recognise in expected text: 77 turns up as
    // ${K77} around a greyed key, 99 as ${K99} around a variable's value. The real colours are
    // kept for TearDown.
    saved_uilook_ = uilook;
    uilook[2] = 77;
    uilook[15] = 99;
  }
  void TearDown() override {
    reset_script_debugger();
    uilook = saved_uilook_;
    // Tests write timers, strings and globals directly. Later tests count on zeroed globals: the
    // while loop in StepsThroughIfForAndWhile starts counting from global 20 at 0.
    for (ScriptTimer& t : timers) t = ScriptTimer{};
    for (Plotstring& p : plotstrings) p = Plotstring{};
    std::fill(global_variables.begin(), global_variables.end(), 0);
  }
  // Script 1 runs with S pressed at every stop from its first step on.
  std::vector<std::string> step_through(fixtures::ScriptNode root, int32_t locals = 0) {
    fixtures::ScriptSet set = fixtures::single_script(std::move(root), {}, locals);
    ScriptEnv env(set);
    // The same flags that pressing S leaves in an open debugger, 2 with 4, 8 and 64 added, so the
    // run starts as if S had just been pressed and the first statement already stops.
    script_debugger_flags = 2 | 4 | 8 | 64;
    debug_step_mode = step_one;
    // More than the scripts here need. If they ran out, the hook would press ESC and the remaining
    // stops would be missing from the result.
    for (int i = 0; i < 100; ++i) keys.push_back(kS);
    env.run(1, {}, 10);
    // A copy of the shared list, which this function doesn't clear first. A test calling it twice
    // must clear stops in between, or the second result begins with the first one's places.
    return stops;
  }
  UIColors saved_uilook_;
};

}  // namespace

// Each row builds a stack, loads the step state, calls breakpoint_check once and looks at whether
// the hook ran and what became of the two bounds. 999 stands for an unset bound: rows that stop
// end with both at 999, while a step that goes on keeps its bounds.
TEST_F(ScriptDebugger, BreakpointCheckOverModesAndBounds) {
  struct Case {
    const char* what;
    int32_t top;     // instances 0..top; -1 none
    std::vector<int32_t> node;
    // Argument position and depth of the topmost instance; those below it get 0 for both.
    int32_t k, depth;
    // The step mode, the place passed to breakpoint_check, then the values loaded into
    // step_script_index, step_depth and step_saved_script.
    int32_t mode, where, d, e, saved;
    bool opens;
    int32_t d_after, e_after;
  };
  const std::vector<int32_t> do_node{2, 0, 0}, if_node{2, 4, 0}, for_node{2, 7, 0}, while_node{2, 10, 0},
      cmd_node{6, 1, 0};
  // With instances 0 to 2, finish bound to 3 stops because the topmost index, 2, is below it,
  // while a bound of 2 or 1 runs on. Step out from instance 2 with depth bound 1 runs on at depth
  // 2 and stops at depth 1. Next compares the topmost index with the saved one: 2 against 2 runs
  // on, 2 against 1 stops.
  const Case cases[] = {
      {"mode 0 always opens", 2, cmd_node, 0, 0, step_none, 4, 999, 999, 0, true, 999, 999},
      {"no scripts cancels a step", -1, {}, 0, 0, step_one, 4, 1, 2, 0, false, 999, 999},
      {"no scripts: next still stops", -1, {}, 0, 0, step_next, 4, 999, 999, 0, true, 999, 999},
      {"step at a statement", 2, do_node, 0, 0, step_one, 1, 999, 999, 0, true, 999, 999},
      {"step skips if before its condition", 2, if_node, 0, 1, step_one, 1, 999, 999, 0, false, 999, 999},
      {"step stops after the condition", 2, if_node, 1, 1, step_one, 1, 999, 999, 0, true, 999, 999},
      {"step skips if after its branch", 2, if_node, 2, 1, step_one, 1, 999, 999, 0, false, 999, 999},
      {"step skips the for header", 2, for_node, 3, 1, step_one, 1, 999, 999, 0, false, 999, 999},
      {"step stops at the for test", 2, for_node, 4, 1, step_one, 1, 999, 999, 0, true, 999, 999},
      {"step skips while before its condition", 2, while_node, 0, 1, step_one, 1, 999, 999, 0, false, 999, 999},
      {"step stops at the while test", 2, while_node, 1, 1, step_one, 1, 999, 999, 0, true, 999, 999},
      {"the filter is only for node checks", 2, if_node, 0, 1, step_one, 2, 999, 999, 0, true, 999, 999},
      {"loop check", 2, for_node, 4, 1, step_one, 5, 999, 999, 0, true, 999, 999},
      {"tick check", 2, if_node, 0, 1, step_finish, 4, 999, 999, 0, true, 999, 999},
      {"finish: the script above still runs", 2, cmd_node, 0, 0, step_finish, 1, 1, -1, 0, false, 1, -1},
      {"finish: its script ended", 2, cmd_node, 0, 0, step_finish, 2, 3, -1, 0, true, 999, 999},
      {"finish: any depth of the script is inside", 2, cmd_node, 0, 0, step_finish, 1, 2, -1, 0, false, 2, -1},
      {"step out: still deeper", 2, cmd_node, 0, 2, step_out, 1, 2, 1, 0, false, 2, 1},
      {"step out: back at the outer depth", 2, cmd_node, 0, 1, step_out, 1, 2, 1, 0, true, 999, 999},
      {"run until: the selected one is topmost", 2, cmd_node, 0, 0, step_run_until, 4, 2, 999, 0, true, 999, 999},
      {"run until: instances above it run", 2, cmd_node, 0, 0, step_run_until, 4, 0, 999, 0, false, 0, 999},
      {"next: the same script", 2, cmd_node, 0, 0, step_next, 1, 999, 999, 2, false, 999, 999},
      {"next: another one is topmost", 2, cmd_node, 0, 0, step_next, 1, 999, 999, 1, true, 999, 999},
      {"an unknown mode never stops", 2, cmd_node, 0, 0, 5, 4, 999, 999, 0, false, 999, 999},
  };
  for (const Case& c : cases) {
    FakeScripts fake;
    for (int32_t i = 0; i <= c.top; ++i)
      fake.add(c.node.empty() ? cmd_node : c.node, 0, i == c.top ? c.k : 0, i == c.top ? c.depth : 0,
               stevaluating, i + 1);
    script_debugger_flags = 2 | 8 | 64;
    debug_step_mode = c.mode;
    step_script_index = c.d;
    step_depth = c.e;
    step_saved_script = c.saved;
    // No keys are queued in this test, so a stop records one place and leaves by ESC; a non-empty
    // list therefore means the debugger opened.
    stops.clear();
    breakpoint_check(c.where);
    EXPECT_EQ(!stops.empty(), c.opens) << c.what;
    EXPECT_EQ(step_script_index, c.d_after) << c.what;
    EXPECT_EQ(step_depth, c.e_after) << c.what;
    if (c.opens) {
      EXPECT_EQ(script_debugger_flags, 0) << c.what << ": opened on the low bits, left by ESC";
    }
  }
}

// Two instances with the lower one selected tell apart keys that use the selection from keys that
// use the topmost instance. R takes index 0, the selected one. F and U get index 1, the topmost,
// and U's depth bound is 2, one less than the topmost depth of 3.
TEST_F(ScriptDebugger, StepKeysSetTheirBitsModeAndBounds) {
  FakeScripts fake;
  fake.add({6, 1, 0}, 0, 0, 0, stevaluating, 1);
  fake.add({6, 1, 0}, 0, 0, 3, stevaluating, 2);
  struct Case {
    int key;
    int32_t bits, mode, d, e;
  };
  const Case cases[] = {
      {kS, 4 | 8 | 64, step_one, 999, 999},
      {kN, 8 | 16 | 32, step_next, 999, 999},
      {kF, 8 | 64, step_finish, 1, -1},
      {kU, 8, step_out, 1, 2},
      {kR, 8, step_run_until, 0, 999},
  };
  for (const Case& c : cases) {
    script_debugger_flags = 2;
    // Reset for each key, so that bounds left by the previous key can't pass for ones this key
    // set.
    step_script_index = step_depth = 999;
    debugger_selected_script = 0;
    EXPECT_TRUE(script_debugger_key(c.key, 320, 200));
    EXPECT_EQ(script_debugger_flags, 2 | c.bits) << c.key;
    EXPECT_EQ(debug_step_mode, c.mode) << c.key;
    EXPECT_EQ(step_script_index, c.d) << c.key;
    EXPECT_EQ(step_depth, c.e) << c.key;
  }
  // What is saved is the instance's index, 1, and not the script id 2 it was added with.
  EXPECT_EQ(step_saved_script, 1) << "N remembers the topmost script";

  reset_script_stack_state();
  // Has to follow the reset, so that the current script is looked up again on the emptied stack
  // instead of staying on a fake one.
  curvm.set_cur_script();
  script_debugger_flags = 2;
  EXPECT_FALSE(script_debugger_key(kF, 320, 200)) << "F without a script does nothing";
  EXPECT_FALSE(script_debugger_key(kU, 320, 200)) << "U without a script does nothing";
  EXPECT_EQ(script_debugger_flags, 2);
}

TEST_F(ScriptDebugger, OtherKeysPanesAndLeaving) {
  script_debugger_flags = 2;
  EXPECT_FALSE(script_debugger_key(kC, 320, 200));
  EXPECT_EQ(script_debugger_flags, 3) << "C: the game screen behind";
  EXPECT_TRUE(script_debugger_key(kA, 320, 200)) << "at 3 another key runs one tick";
  script_debugger_flags = 2;
  EXPECT_FALSE(script_debugger_key(kA, 320, 200)) << "at 2 another key does nothing";
  // V walks through six panes and wraps: the sixth press gives 6 % 6, back to pane 0, where the F2
  // checks below begin.
  for (int i = 1; i <= 6; ++i) {
    EXPECT_FALSE(script_debugger_key(kV, 320, 200));
    EXPECT_EQ(debugger_pane, i % 6);
  }
  EXPECT_FALSE(script_debugger_key(kF2, 320, 200));
  EXPECT_EQ(debugger_pane, 5) << "F2 on the Source pane shows the Stack pane";
  EXPECT_FALSE(script_debugger_key(kF2, 320, 200));
  EXPECT_EQ(debugger_pane, 0);

  KeyboardState& kb = active_input_state().kb;
  // ESC is set up as a fresh press that is still held down. Leaving must remove the press bits and
  // the repeat time, or the same key press could act again on whatever reads the keyboard next,
  // but the key is still physically down, so the held bit remains.
  kb.keys[size_t(kEsc)] = kKeyHeld | kKeyPressed | kKeyNewPress;
  kb.key_down_ms[size_t(kEsc)] = 700;
  EXPECT_TRUE(script_debugger_key(kEsc, 320, 200));
  EXPECT_EQ(script_debugger_flags, 0);
  EXPECT_EQ(kb.keys[size_t(kEsc)], kKeyHeld) << "ESC's press is used up, the held bit stays";
  EXPECT_EQ(kb.key_down_ms[size_t(kEsc)], 0);
  // The keyboard state is shared and the fixture doesn't reset it, so the held bit is taken out by
  // hand.
  kb.keys[size_t(kEsc)] = 0;
}

TEST_F(ScriptDebugger, StepsThroughIfForAndWhile) {
  // A writeglobal statement, kind 6 and id 115, stops with its argument position at 2, once both
  // arguments are in. The depth is appended at each use: 1 directly in the outer block, 3 inside a
  // branch or a loop body.
  const std::string cmd = "6:115:2@";
  // if (global 1) then (...) else (...): after the condition and at the
  // statements, never at the if's other argument positions.
  EXPECT_EQ(step_through(do_({writeglobal(n(0), n(1)), if_(g(1), {writeglobal(n(2), n(1))}, {writeglobal(n(3), n(1))}),
                              writeglobal(n(4), n(1))})),
            (std::vector<std::string>{"2:0:0@0", cmd + "1", "2:4:1@1", cmd + "3", "2:6:1@2", cmd + "1", "2:0:3@0"}));
  // step_through adds to this list. The loop from 1 to 3 then gives three rounds of body stops but
  // four stops at its head, the fourth being the test that ends it.
  stops.clear();
  // A for loop stops at its head on entering and at each step.
  EXPECT_EQ(step_through(do_({for_(lref(0), n(1), n(3), n(1), do_({writeglobal(n(10), l(0))}))}), 1),
            (std::vector<std::string>{"2:0:0@0", "2:7:4@1", cmd + "3", "2:0:1@2", "2:7:4@1", cmd + "3", "2:0:1@2",
                                      "2:7:4@1", cmd + "3", "2:0:1@2", "2:7:4@1", "2:0:1@0"}));
  // In the while loop below, global 20 goes 0, 1, 2 against a limit of 2: two rounds of the body
  // and three stops at the condition.
  stops.clear();
  // while stops once its condition is in.
  EXPECT_EQ(step_through(do_({while_(lt(g(20), n(2)), do_({writeglobal(n(20), add(g(20), n(1)))}))})),
            (std::vector<std::string>{"2:0:0@0", "2:10:1@1", cmd + "3", "2:0:1@2", "2:10:1@1", cmd + "3",
                                      "2:0:1@2", "2:10:1@1", "2:0:1@0"}));
}

TEST_F(ScriptDebugger, StepStopsAtOperatorStatements) {
  // Assignments and increments are evaluated inline by the interpreter; S
  // still stops at each one before it runs (globals 5 to 7 traced at each stop),
  // while the operators inside a statement or a condition run in one go.
  traced_global = 5;
  // Global 5 becomes 1, global 6 becomes 1 + 1 = 2, and the increment takes global 5 to 3. The
  // condition then holds, so global 7 becomes 3 mod 2 = 1 and global 5 drops to 2.
  const auto root = do_({setvar(gref(5), n(1)), writeglobal(n(6), add(g(5), n(1))), inc(gref(5), n(2)),
                         if_(eq(g(5), n(3)), {setvar(gref(7), mod(g(5), n(2))), dec(gref(5), n(1))})});
  // Values belong to the moment before the statement runs: the assignment 5:16 still shows 0/0/0,
  // and its 1 first appears at the writeglobal after it. No stop shows the addition, the
  // comparison or the mod as a place of its own.
  EXPECT_EQ(step_through(root),
            (std::vector<std::string>{"2:0:0@0=0/0/0", "5:16:0@1=0/0/0", "6:115:2@1=1/0/0", "5:17:0@1=1/2/0",
                                      "2:4:1@1=3/2/0", "5:16:0@3=3/2/0", "5:18:0@3=3/2/1", "2:5:2@2=2/2/1",
                                      "2:0:4@0=2/2/1"}));
}

// The two keys differ once the stack is empty: finish is dropped without a stop, whereas next
// counts the missing script as a change and stops with nothing to show.
TEST_F(ScriptDebugger, FinishAndNextOnTheOnlyScript) {
  const auto root = do_({writeglobal(n(0), n(1)), writeglobal(n(1), n(1))});
  {
    fixtures::ScriptSet set = fixtures::single_script(root, {}, 0);
    ScriptEnv env(set);
    script_debugger_flags = 2 | 8;
    debug_step_mode = step_one;
    keys = {kF};
    env.run(1, {}, 10);
    EXPECT_EQ(stops, std::vector<std::string>{"2:0:0@0"});
    // The second statement ran although there was no stop at it.
    EXPECT_EQ(global_variables[1], 1);
    // The script has ended by now, so this is a check with no scripts left, made at place 4, the
    // one the mode table calls the tick check.
    breakpoint_check(4);
    EXPECT_EQ(stops.size(), 1u) << "finishing the last script ends stepping silently";
    EXPECT_EQ(debug_step_mode, step_none);
  }
  stops.clear();
  {
    fixtures::ScriptSet set = fixtures::single_script(root, {}, 0);
    ScriptEnv env(set);
    script_debugger_flags = 2 | 8;
    debug_step_mode = step_one;
    // One N for the first stop; the later stop finds the queue empty and leaves by ESC.
    keys = {kN};
    env.run(1, {}, 10);
    EXPECT_EQ(stops, std::vector<std::string>{"2:0:0@0"});
    breakpoint_check(4);
    EXPECT_EQ(stops, (std::vector<std::string>{"2:0:0@0", "none"})) << "next stops when no script is left";
    EXPECT_EQ(debugger_source_text(0, 320), "Script debugger: no scripts");
    EXPECT_EQ(debugger_stack_text(0), "Script debugger: no scripts");
  }
}

TEST_F(ScriptDebugger, CommandAndErrorDialogOpenIt) {
  // Command 714 opens it on a blank page from 0 or 1, and keeps 3.
  for (int32_t before : {0, 1, 3}) {
    fixtures::ScriptSet set = fixtures::single_script(do_({cmd(714), writeglobal(n(0), n(5))}), {}, 0);
    ScriptEnv env(set);
    script_debugger_flags = before;
    stops.clear();
    flags_at_stops.clear();
    env.run(1, {}, 10);
    EXPECT_EQ(stops, std::vector<std::string>{"6:714:0@1"}) << before;
    // Flags are recorded before ESC clears them, so this is the mode the command opened with: 0
    // and 1 become 2, and 3 stays.
    EXPECT_EQ(flags_at_stops, std::vector<int32_t>{before == 3 ? 3 : 2}) << before;
    EXPECT_EQ(global_variables[0], 5) << "ESC leaves and the script goes on";
  }
  // The error dialog's "Enter script debugger".
  stops.clear();
  flags_at_stops.clear();
  // The scripts of the loop above are gone, so the debugger opens with no current frame and the
  // place reads "none".
  script_debugger_break();
  EXPECT_EQ(flags_at_stops, std::vector<int32_t>{2});
  EXPECT_EQ(stops, std::vector<std::string>{"none"});
}

// Builds a stack of five instances in different states and reads their rows, then checks the step
// key line and the selection as the stack grows.
TEST_F(ScriptDebugger, ScriptsListStatesAndSelection) {
  FakeScripts fake;
  const int32_t queued = fake.add({6, 1, 1, 0}, 0, 0, 0, -4, 1, "first");
  // A negative state reads as queued or suspended depending on whether the script has ever run.
  scriptinsts[queued].has_run = false;
  const int32_t by_id = fake.add({6, 176, 1, 0}, 0, 1, 0, stevaluating, 3, "third");
  const int32_t forced = fake.add({6, 1, 1, 0}, 0, 1, 0, stwait, 2, "second");
  // The value 2 gives "forced-wait" and 1, set further down, gives "wait"; the number in brackets
  // is waitarg in both.
  scriptinsts[forced].waiting = 2;
  scriptinsts[forced].waitarg = 3;
  const int32_t call = fake.add({7, 9, 0}, 0, 0, 0, stevaluating, 4, "fourth");
  const int32_t top = fake.add({6, 115, 2, 0, 0}, 0, 1, 2, stevaluating, 5, "a_name_longer_than_sixteen");
  EXPECT_EQ(debugger_script_row(queued, false).state, "Queued (not started)");
  scriptinsts[queued].has_run = true;
  EXPECT_EQ(debugger_script_row(queued, false).state, "Suspended");
  EXPECT_EQ(debugger_script_row(forced, false).state, "forced-wait(3)");
  scriptinsts[forced].waiting = 1;
  scriptinsts[forced].curvalue = 1;
  EXPECT_EQ(debugger_script_row(forced, false).state, "wait(3)");
  // The number is the index of the instance directly above, not a script id: the caller at index 3
  // reads "Called #4" although the script above it was added with id 5.
  EXPECT_EQ(debugger_script_row(by_id, false).state, "Called #2 by ID");
  EXPECT_EQ(debugger_script_row(call, false).state, "Called #4");
  const DebuggerScriptRow row = debugger_script_row(top, true);
  // Names are cut to 16 characters.
  EXPECT_EQ(row.name, "a_name_longer_th");
  EXPECT_EQ(row.depth, "2");
  EXPECT_EQ(row.state, "4");
  EXPECT_EQ(row.command, "writeglobal");

  debugger_selected_script = top;
  // With the topmost instance selected there is nothing above it to run, so R is drawn in the
  // colour 77 that SetUp put in uilook.
  EXPECT_NE(debugger_step_keys_line().find("${K77}un until${K-1}"), std::string::npos) << "greyed on the topmost";
  debugger_selected_script = 0;
  EXPECT_EQ(debugger_step_keys_line(), "`S`tep  `N`ext/`R`un until/`F`inish script");

  // The selection follows new scripts only while it is on the topmost one.
  debugger_selected_script = 99;
  // 99 is past the end of the stack and is brought back to the topmost instance, from where the
  // selection follows the next script added.
  debugger_update_selection();
  EXPECT_EQ(debugger_selected_script, top);
  fake.add({6, 1, 1, 0}, 0, 0, 0, stevaluating, 6);
  debugger_update_selection();
  EXPECT_EQ(debugger_selected_script, top + 1);
  debugger_selected_script = 1;
  fake.add({6, 1, 1, 0}, 0, 0, 0, stevaluating, 7);
  debugger_update_selection();
  EXPECT_EQ(debugger_selected_script, 1);
}

TEST_F(ScriptDebugger, VarsGlobalsStringsAndTimersAsText) {
  FakeScripts fake;
  const int32_t i = fake.add({2, 0, 0}, 0, 0, 0, stevaluating, 1);
  ScriptData& s = fake.data(i);
  struct Caption {
    // locals includes the arguments, so 12 with 2 args reads "2 Args, 10 Locals". An args value of
    // 999 means the split isn't known, and the caption gives one joint count.
    int32_t args, locals, nonlocals, columns;
    std::string text;
  };
  const Caption captions[] = {
      {0, 0, 0, 2, "    Has no variables"},
      {999, 3, 0, 2, "    3 Local variables and args: (`+`/`-` scroll)"},
      {1, 3, 2, 2, "    1 Args, 2 Locals; excluding 2 nonlocals:"},
      {2, 12, 0, 2, "    2 Args, 10 Locals: (`+`/`-` scroll)"},
      {1, 2, 0, 2, "    1 Args, 1 Locals"},
  };
  for (const Caption& c : captions) {
    s.args = c.args;
    s.locals = c.locals;
    s.nonlocals = c.nonlocals;
    EXPECT_EQ(debugger_vars_caption(i, c.columns), c.text);
  }
  s.args = 1;
  s.locals = 3;
  s.nonlocals = 0;
  // Variables are read from the heap starting at the frame's base, arguments first: 100 is arg0,
  // 101 is var0 and 102 is var1, as numbering starts again after the arguments.
  scrat[i].frames[0] = 100;
  scrat[i].ret = 9;
  heap[100] = 5;
  heap[101] = 7;
  heap[102] = 0;
  EXPECT_EQ(debugger_vars_lines(i, 320),
            (std::vector<std::string>{"Return value=${K99}9${K-1}", "Args: arg0=${K99}5${K-1}      ",
                                      "var0=${K99}7${K-1}      var1=${K99}0${K-1}      "}));
  // Items wider than a narrow page each take a line of their own.
  EXPECT_EQ(debugger_vars_lines(i, 40).size(), 4u);

  global_variables[5] = 42;
  EXPECT_EQ(debugger_global_cell(5), "5=${K99}42${K-1}");

  // Longer than the 500 characters shown and wider than the page, so the text is spread over
  // several lines and has to be counted across them.
  plotstrings[0].text = std::string(600, 'x');
  plotstrings[2].text = "ab\ncd";
  const std::vector<std::string> lines = debugger_strings_lines(320);
  int32_t shown = 0;
  size_t at = 0;
  // Counts through string 0's lines up to the one starting "1:", leaving at on the empty string 1.
  // String 2 follows, its second piece indented by three spaces in place of a number.
  for (; at < lines.size() && lines[at].rfind("1:", 0) != 0; ++at)
    for (char c : lines[at]) shown += c == 'x';
  EXPECT_EQ(shown, 500) << "the first 500 characters";
  EXPECT_EQ(lines[at], "1: ");
  EXPECT_EQ(lines[at + 1].substr(0, 3), "2: ");
  EXPECT_NE(lines[at + 1].find("ab\n${KB-1}"), std::string::npos) << "a line break ends its piece";
  EXPECT_EQ(lines[at + 2].substr(0, 3), "   ");

  // A negative speed marks a timer that has run out, and its size is what the speed column prints.
  // Finishing on the current tick reads "Trigg", an earlier tick reads "Done". Trigger -2 prints
  // "Game Over" and -1 leaves the column blank.
  timers[0].speed = -1;
  timers[0].finish_tick = gameplay_tick_count;
  timers[0].trigger = -2;
  timers[1].speed = -5;
  timers[1].finish_tick = gameplay_tick_count - 1;
  timers[1].trigger = -2;
  timers[2].count = 30;
  timers[2].speed = 18;
  timers[2].flags = 4;
  timers[2].string = 2;
  timers[2].trigger = -1;
  EXPECT_EQ(debugger_timer_line(0), "0  Trigg 1     0     0   Game Over");
  EXPECT_EQ(debugger_timer_line(1), "1  Done  5     0     0   Game Over");
  EXPECT_EQ(debugger_timer_line(2), "2  30    18    4     2   ");
}
