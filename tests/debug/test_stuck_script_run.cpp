// The stuck-script dialog in a player run: the new-game script of a demo
// variant loops for ever without waiting; a replayed key press breaks into
// it, the dialog's checkpoint shows its title, the call chain and the
// choices, and the replayed answer acts: "Stop this script" lets the game
// go on without the script, "Enter script debugger" opens the debugger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/support_demo_variants.h"
#include "fixtures/script_assembler.h"
#include "support/checkpoints.h"
#include "support/player_replay.h"
#include "support/screen_text.h"

using namespace fixtures::qs;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1, kA = 30, kDown = 80;

// A new-game script that traces "before", counts in global 10 for ever and
// would trace "after"; the demo map's each-step script does nothing.
void write_looping_game(const fixtures::TempDir& dir) {
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "endless";
  s.strings = {"before", "after"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(s.strings);
  s.root = do_({cmd(466, {n(at[0]), n(1)}),
                while_(n(1), do_({writeglobal(n(10), add(g(10), n(1)))})),
                cmd(466, {n(at[1]), n(2)})});
  set.scripts.push_back(s);
  fixtures::ScriptSource each_step;
  each_step.id = 2;
  each_step.args = each_step.locals = 3;
  set.scripts.push_back(each_step);
  write_demo_variant(dir, set, {});
}

// Enter on the title, then the presses given (each poll of the stuck
// script's interrupt check takes one recorded tick, as the dialog's frames
// do), then quiet ticks up to 300.
std::string recording(const std::vector<std::pair<int, uint8_t>>& after_title) {
  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  keys.presses(after_title);
  keys.mark(300);
  return keys.bytes();
}

// The run's checkpoints as colours: the dialog, like the other tool
// screens, draws on pages of 32 bits.
std::vector<RgbPicture> shots_of(const test_support::PlayerRun& run) {
  std::vector<RgbPicture> shots;
  for (const std::string& path : run.checkpoints()) shots.push_back(load_rgb(path));
  return shots;
}

bool shows(const RgbPicture& shot, const std::string& text) {
  return !test_support::find_text(shot, text).empty();
}

// The index of the first checkpoint that shows the dialog, after checking
// what it shows; -1 when none does.
int dialog_shot(const std::vector<RgbPicture>& shots) {
  for (size_t at = 0; at < shots.size(); ++at) {
    if (!shows(shots[at], "A script is stuck")) continue;
    for (const char* text : {"Call chain (current script last):", "endless", "Continue running",
                             "Stop this script", "Stop all scripts", "Exit game", "Enter script debugger"})
      EXPECT_TRUE(shows(shots[at], text)) << text;
    return int(at);
  }
  return -1;
}

}  // namespace

TEST(StuckScriptRun, StopThisScriptLeavesTheGameRunningWithoutIt) {
  fixtures::TempDir dir{"qnd_stuck_script_stop"};
  write_looping_game(dir);
  // A breaks in; Down to "Stop this script" and Enter.
  const test_support::PlayerRun run(
      dir, {.game = "demo.rpgdir", .keys = recording({{60, kA}, {70, kDown}, {80, kEnter}}),
            .autosnap = 1, .until_checkpoints = 150});
  const std::string& log = run.log;
  EXPECT_NE(log.find("TRACE: before = 1"), std::string::npos) << log;
  EXPECT_NE(log.find("Script interpreter: received interruption"), std::string::npos) << log;
  EXPECT_NE(log.find("Script interrupted: endless"), std::string::npos) << log;
  EXPECT_NE(log.find("Killing script fibre; last script = endless"), std::string::npos) << log;
  EXPECT_EQ(log.find("TRACE: after"), std::string::npos) << log;
  EXPECT_EQ(log.find("Replay ended by interrupting keypress"), std::string::npos) << log;

  const std::vector<RgbPicture> shots = shots_of(run);
  const int at = dialog_shot(shots);
  ASSERT_GE(at, 0) << log;
  // The game went on: many more frames of the map (8-bit again), the last
  // one without the dialog.
  EXPECT_GE(shots.size(), size_t(at) + 50) << log;
  EXPECT_EQ(shots.back().bits, 8);
  EXPECT_FALSE(shows(shots.back(), "A script is stuck"));
}

TEST(StuckScriptRun, EnterScriptDebuggerOpensIt) {
  fixtures::TempDir dir{"qnd_stuck_script_debugger"};
  write_looping_game(dir);
  // A breaks in; four Downs to "Enter script debugger" and Enter; ESC
  // leaves the debugger and the script loops on; A breaks in again and
  // "Stop all scripts" ends it.
  const test_support::PlayerRun run(
      dir, {.game = "demo.rpgdir",
            .keys = recording({{60, kA}, {64, kDown}, {68, kDown}, {72, kDown}, {76, kDown}, {80, kEnter},
                               {100, kEsc}, {140, kA}, {150, kDown}, {154, kDown}, {160, kEnter}}),
            .autosnap = 1, .until_checkpoints = 150});
  const std::string& log = run.log;
  const std::vector<RgbPicture> shots = shots_of(run);
  const int at = dialog_shot(shots);
  ASSERT_GE(at, 0) << log;
  EXPECT_EQ(log.find("script debugger: no keys to wait for"), std::string::npos) << log;
  // Then the debugger's frames: its list of scripts names the stuck one.
  int debugger_frames = 0;
  for (size_t i = size_t(at) + 1; i < shots.size(); ++i)
    if (shows(shots[i], "Scripts:") && !shows(shots[i], "A script is stuck")) ++debugger_frames;
  EXPECT_GE(debugger_frames, 5) << log;
  // Broken into twice; the second answer stopped every script.
  size_t breaks = 0;
  for (size_t at = log.find("Script interpreter: received interruption"); at != std::string::npos;
       at = log.find("Script interpreter: received interruption", at + 1))
    ++breaks;
  EXPECT_EQ(breaks, 2u) << log;
  EXPECT_EQ(log.find("TRACE: after"), std::string::npos) << log;
  EXPECT_GE(run.checkpoints().size(), 150u) << log;
}
