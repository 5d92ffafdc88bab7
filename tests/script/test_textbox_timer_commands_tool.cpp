// Text box lines into strings and the size of the timer table, on assembled
// scripts run by "enginetool script-run" on a game with text boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/script_assembler.h"
#include "fixtures/textbox_lumps.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;

namespace {

ScriptRun run_with_boxes(ScriptNode root) {
  fixtures::GameData game = fixtures::current_game_data();
  fixtures::TextBoxRecord empty, box;
  box.text[0] = "  Hello  ";
  // Expansion replaces this code with the value of global 5, so the test writes 42 there before
  // reading the box.
  box.text[2] = "${V5}";
  fixtures::add_textboxes(game, {empty, box});
  fixtures::add_scripts(game, fixtures::single_script(std::move(root), {}, 0));
  fixtures::TempDir dir{"qnd_textbox_cmds"};
  const std::string folder = dir.at("demo.rpgdir");
  fixtures::write_game_rpgdir(folder, game);
  return run_script_tool_on_folder(dir, folder, 1);
}

ScriptNode length_of(int32_t s) { return cmd(216, {n(s)}); }
// A global that is 0 is not printed: lengths are kept plus 100.
ScriptNode keep_length(int32_t g, int32_t s) { return writeglobal(n(g), add(length_of(s), n(100))); }

}  // namespace

// For command 529 the arguments are string slot, box, line, expand and trim. Each length is stored
// at once because the next call overwrites the same slot.
TEST(TextBoxStrings, LinesAndWholeBoxesTrimmedAndExpanded) {
  const ScriptRun r = run_with_boxes(do_({
      writeglobal(n(5), n(42)),
      cmd(529, {n(0), n(1), n(0), n(0), n(0)}), keep_length(1, 0),     // "  Hello  "
      cmd(529, {n(0), n(1), n(0), n(0), n(1)}), keep_length(2, 0),     // "Hello"
      cmd(529, {n(0), n(1), n(9), n(0), n(0)}), keep_length(3, 0),     // past the last line: ""
      cmd(529, {n(0), n(1), n(2), n(0), n(0)}), keep_length(4, 0),     // "${V5}" as stored
      cmd(529, {n(0), n(1), n(2), n(1), n(0)}), keep_length(6, 0),     // "42"
      cmd(626, {n(1), n(1), n(0), n(0)}), keep_length(7, 1),           // "  Hello  \n\n${V5}"
      cmd(626, {n(1), n(1), n(1), n(1)}), keep_length(8, 1),           // "Hello  \n\n42"
      writeglobal(n(9), cmd(219, {n(1), n(8)})),                       // byte 8: the second line feed
      cmd(529, {n(0), n(1), n(-1), n(0), n(0)}), cmd(529, {n(0), n(2), n(0), n(0), n(0)}),
      cmd(626, {n(300), n(1), n(0), n(0)}),
  }));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 109);
  EXPECT_EQ(global_of(r, 2), 105);
  EXPECT_EQ(global_of(r, 3), 100);
  EXPECT_EQ(global_of(r, 4), 105);
  EXPECT_EQ(global_of(r, 6), 102);
  EXPECT_EQ(global_of(r, 7), 116);
  // Trimming works on the ends of the joined text, not on each line: the two spaces after Hello
  // stay, giving 7 + 2 + 2 = 11.
  EXPECT_EQ(global_of(r, 8), 111);
  EXPECT_EQ(global_of(r, 9), 10);
  EXPECT_TRUE(has(r.log, "textbox line: invalid line number -1")) << r.log;
  EXPECT_TRUE(has(r.log, "invalid textbox 2")) << r.log;
  EXPECT_TRUE(has(r.log, "invalid string ID 300")) << r.log;
}

// Only the game is borrowed from run_with_boxes; the boxes play no part. Timer 5 is refused at
// size 3 and exists after the resize to 100, where it starts at 0 rather than 9.
TEST(ScriptTimers, TheTableResizesKeepingItsTimers) {
  const ScriptRun r = run_with_boxes(do_({
      cmd(260, {n(1), n(7), n(-1), n(-1), n(-1), n(-1)}),
      cmd(470, {n(3)}),
      writeglobal(n(1), cmd(262, {n(1)})),                  // kept: 7
      cmd(260, {n(5), n(9), n(-1), n(-1), n(-1), n(-1)}),   // refused: only 0..2
      cmd(470, {n(100)}),
      writeglobal(n(2), add(cmd(262, {n(5)}), n(100))),     // a new timer: 0
      cmd(260, {n(0), n(4), n(-1), n(-1), n(-1), n(-1)}),
      cmd(470, {n(0)}),                                     // one fresh timer is left
      writeglobal(n(3), add(cmd(262, {n(0)}), n(100))),
      cmd(260, {n(1), n(4), n(-1), n(-1), n(-1), n(-1)}),   // refused
      cmd(470, {n(100001)}), cmd(470, {n(-1)}),
  }));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 7);
  EXPECT_EQ(global_of(r, 2), 100);
  // The resize to 0 also drops the count 4 of timer 0: the timer that remains reads 0.
  EXPECT_EQ(global_of(r, 3), 100);
  EXPECT_TRUE(has(r.log, "invalid timer ID 5")) << r.log;
  EXPECT_TRUE(has(r.log, "invalid timer ID 1")) << r.log;
  EXPECT_TRUE(has(r.log, "invalid number of timers 100001")) << r.log;
  EXPECT_TRUE(has(r.log, "invalid number of timers -1")) << r.log;
}
