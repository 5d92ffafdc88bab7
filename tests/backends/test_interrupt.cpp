// The interrupting keypress: when the interpreter's checks poll the devices,
// which polls only drain, the dialog's answers and the emergency exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/interrupt.h"
#include "backends/pacing.h"
#include "backends/quit_request.h"
#include "debug/script_debugger.h"
#include "script/script_errors.h"
#include "support/backends_state_hooks.h"
#include "support/debug_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

double fake_now = 0;
double fake_clock() { return fake_now; }
void no_sleep(int) {}

int dialog_calls = 0;
StuckScriptChoice dialog_answer = StuckScriptChoice::ContinueRunning;
StuckScriptChoice fake_dialog(const std::vector<std::string>&) {
  dialog_calls++;
  return dialog_answer;
}
int exit_calls = 0;
int exit_code_seen = -1;
void fake_exit(int code) {
  exit_calls++;
  exit_code_seen = code;
}

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_backend_install();
    reset_interrupt_state();
    fake_now = 100;
    set_pacing_clock(fake_clock, no_sleep);
    dialog_calls = exit_calls = 0;
    exit_code_seen = -1;
    dialog_answer = StuckScriptChoice::ContinueRunning;
    interrupt_hooks.run_dialog = fake_dialog;
    interrupt_hooks.exit_program = fake_exit;
    setquitflag(false);
    // "Stop this script" with no script running reports a script error; its
    // dialog would wait for keys these tests never press.
    saved_err_suppress_ = err_suppress_lvl;
    err_suppress_lvl = serrBug;
  }
  void TearDown() override {
    err_suppress_lvl = saved_err_suppress_;
    reset_interrupt_state();
    reset_pacing_state();
    setquitflag(false);
    headless_backend_uninstall();
  }
  // One block of command steps: exactly one of them reads the clock.
  bool steps_250() {
    bool stopped = false;
    for (int i = 0; i < 250; ++i) stopped = interpreter_interrupt_check() || stopped;
    return stopped;
  }
  int32_t saved_err_suppress_ = 0;
};

}  // namespace

TEST_F(InterruptTest, ClockIsReadOnlyOnEveryTwoHundredFiftiethStep) {
  fake_now = 200;   // long past any check time
  headless_queue_press(30);
  for (int i = 0; i < 249; ++i) EXPECT_FALSE(interpreter_interrupt_check());
  EXPECT_EQ(headless_queued_steps(), 1);   // not polled yet
  EXPECT_TRUE(interpreter_interrupt_check() == false);
  EXPECT_EQ(headless_queued_steps(), 0);   // the 250th step polled
  EXPECT_EQ(dialog_calls, 1);
}

TEST_F(InterruptTest, StartDrainsFirstThenAPressOpensTheDialog) {
  LogCapture log;
  interrupt_checks_start();   // the interpreter starts running scripts
  headless_queue_press(30);

  fake_now = 101.0;   // within 1.1 s: no poll at all
  EXPECT_FALSE(steps_250());
  EXPECT_EQ(headless_queued_steps(), 1);

  fake_now = 101.2;   // the first poll only drains
  EXPECT_FALSE(steps_250());
  EXPECT_EQ(headless_queued_steps(), 0);
  EXPECT_EQ(dialog_calls, 0);
  EXPECT_TRUE(log.contains("Script interpreter: ignoring interruption"));

  headless_queue_press(30);
  fake_now = 101.25;   // next check 0.1 s after the last
  EXPECT_FALSE(steps_250());
  EXPECT_EQ(headless_queued_steps(), 1);

  dialog_answer = StuckScriptChoice::StopThisScript;
  fake_now = 101.35;
  EXPECT_TRUE(steps_250());
  EXPECT_EQ(dialog_calls, 1);
  EXPECT_TRUE(log.contains("Script interpreter: received interruption"));
  EXPECT_TRUE(log.contains("Script interrupted: "));

  // After the dialog nothing is polled for 1.1 s, whatever is pressed.
  headless_queue_press(30);
  fake_now = 102.4;
  EXPECT_FALSE(steps_250());
  EXPECT_EQ(headless_queued_steps(), 1);
  dialog_answer = StuckScriptChoice::ContinueRunning;
  fake_now = 102.5;
  EXPECT_FALSE(steps_250());
  EXPECT_EQ(dialog_calls, 2);
}

TEST_F(InterruptTest, PollWithoutPressClearsTheIgnoreFlag) {
  interrupt_checks_start();
  fake_now = 102;
  EXPECT_FALSE(steps_250());   // nothing pressed: the flag goes anyway
  EXPECT_EQ(ignore_next_interruption, 0);
  headless_queue_press(30);
  fake_now = 102.2;
  steps_250();
  EXPECT_EQ(dialog_calls, 1);
}

TEST_F(InterruptTest, DialogChoicesAnswerAsTheInterpreterNeeds) {
  LogCapture log;
  const struct {
    StuckScriptChoice choice;
    bool stopped;
  } cases[] = {
      {StuckScriptChoice::ContinueRunning, false},
      {StuckScriptChoice::StopThisScript, true},
      {StuckScriptChoice::StopAllScripts, true},
      {StuckScriptChoice::EnterDebugger, true},
  };
  // The debugger's stop stands in for the person at its keys.
  static int debugger_stops = 0;
  debugger_stops = 0;
  script_debugger_stop_hook = [] { ++debugger_stops; };
  for (const auto& c : cases) {
    dialog_answer = c.choice;
    EXPECT_EQ(script_interrupt(), c.stopped) << int(c.choice);
    EXPECT_DOUBLE_EQ(interrupt_check_state.next_check, fake_now + 1.1);
  }
  script_debugger_stop_hook = nullptr;
  EXPECT_EQ(debugger_stops, 1) << "Enter script debugger opens it";
  reset_script_debugger();
  EXPECT_EQ(exit_calls, 0);
  dialog_answer = StuckScriptChoice::ExitGame;
  script_interrupt();
  EXPECT_EQ(exit_calls, 1);
  EXPECT_EQ(exit_code_seen, 1);
  EXPECT_TRUE(log.contains("script_interrupt: User opted to quit"));
}

TEST_F(InterruptTest, PageUpPageDownEscEndsTheProgramEvenInsideAScript) {
  headless_queue_step({{73, true}, {81, true}});
  EXPECT_TRUE(interrupting_keypress());   // two presses, but no Esc yet
  EXPECT_EQ(exit_calls, 0);
  headless_queue_step({{30, true}, {30, false}});
  interrupting_keypress();   // both still held, another key pressed
  EXPECT_EQ(exit_calls, 0);
  headless_queue_step({{1, true}});
  interrupting_keypress();
  EXPECT_EQ(exit_calls, 1);
  EXPECT_TRUE(getquitflag());
}

TEST_F(InterruptTest, PendingQuitRequestEndsTheProgram) {
  setquitflag(true);
  interrupting_keypress();
  EXPECT_EQ(exit_calls, 1);
}

TEST_F(InterruptTest, TextWrapsToThePageAndTheMenuFollowsTheLines) {
  std::string chain;
  for (int i = 0; i < 20; ++i) chain += "script" + std::to_string(i) + " ";
  const std::vector<std::string> lines = stuck_script_text_lines(chain, 320);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("A script may be stuck", 0), 0u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 38u) << line;
  EXPECT_EQ(stuck_script_menu_y(1), 38);
  EXPECT_EQ(stuck_script_menu_y(int32_t(lines.size())), 38 + 10 * (int32_t(lines.size()) - 1));
  // A narrow page still wraps at 10 characters: (80) / 8.
  for (const std::string& line : stuck_script_text_lines(chain, 40)) EXPECT_LE(line.size(), 10u);
}
