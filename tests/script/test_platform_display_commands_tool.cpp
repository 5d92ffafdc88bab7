// Mouse, screen size, tick length, interface colour, audio position and
// platform commands through "enginetool script-run" on assembled scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/script_assembler.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;
using fixtures::ScriptSet;
using fixtures::ScriptSource;

namespace {

ScriptSet one_script(ScriptNode root) { return fixtures::single_script(std::move(root), {}, 4); }

ScriptRun run(const ScriptSet& set) {
  fixtures::TempDir dir{"qnd_platform_cmds"};
  return run_script_tool(dir, set, 1);
}

ScriptNode wg(int32_t global, ScriptNode v) { return writeglobal(n(global), std::move(v)); }
}  // namespace

TEST(DisplayCommands, ScreenSizeTickLengthAndColoursAreRangeChecked) {
  ScriptSet set = one_script(do_({
      wg(1, cmd(643)), wg(2, cmd(644)),
      cmd(645, {n(2000), n(100)}),                         // refused
      wg(3, eq(cmd(643), readglobal(n(1)))),
      wg(4, eq(cmd(644), readglobal(n(2)))),
      cmd(683, {n(4)}), cmd(683, {n(200)}),
      cmd(717, {n(5), n(3)}),                              // constant 5: entry -6
      wg(5, add(cmd(718, {n(15)}), n(100))),               // no box style 15
      cmd(264, {n(0), cmd(265, {n(10), n(20), n(30)})}),
      wg(6, add(cmd(682, {n(10), n(20), n(30), n(-5)}), n(100))),  // negative first: from 0
      wg(7, add(cmd(682, {n(10), n(20), n(30), n(300)}), n(100))), // above 255: 0
      wg(8, add(cmd(492, {n(5)}), n(100))),                // mouse button 5
      wg(9, add(cmd(646, {n(-1)}), n(100))),
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 3), 1) << r.out;
  EXPECT_EQ(global_of(r, 4), 1);
  EXPECT_EQ(global_of(r, 5), 100);
  EXPECT_EQ(global_of(r, 6), 100);
  EXPECT_EQ(global_of(r, 7), 100);
  EXPECT_EQ(global_of(r, 8), 100);
  EXPECT_EQ(global_of(r, 9), 100);
  for (const char* message :
       {"invalid width 2000 (range 10 to 1280)", "invalid milliseconds 4 (range 5 to 200)",
        "invalid UI color constant -6 (range 0 to 59)", "invalid box style ID 15 (range 0 to 14)"})
    EXPECT_TRUE(has(r.log, message)) << message << "\n" << r.log;
  EXPECT_FALSE(has(r.log, "invalid milliseconds 200")) << r.log;
  EXPECT_FALSE(has(r.log, "button")) << r.log;
}

TEST(DisplayCommands, PutMouseMovesThePointerThatTheMouseQueriesRead) {
  // Read back in the same tick: the move is remembered, not only sent to the
  // back end. Outside the screen the position is clamped to its edges.
  ScriptSet set = one_script(do_({
      cmd(163, {n(30), n(40)}), wg(1, cmd(160)), wg(2, cmd(161)),
      cmd(163, {n(-5), n(99999)}), wg(3, add(cmd(160), n(100))), wg(4, add(cmd(161), n(100))),
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 30) << r.out;
  EXPECT_EQ(global_of(r, 2), 40);
  EXPECT_EQ(global_of(r, 3), 100);
  EXPECT_EQ(global_of(r, 4), 100 + 199) << "the last row of the 200-pixel-high screen";
}

TEST(DisplayCommands, MouseRegionConfinesThePointerThatTheMouseQueriesRead) {
  // Confining pulls the remembered pointer into the rectangle at once; the
  // edges are clamped to the screen and each maximum to at least its minimum.
  struct Case {
    int32_t x1, x2, y1, y2;
    int32_t want_x, want_y;
  } cases[] = {
      {10, 100, 20, 150, 100, 150},       // pointer beyond both maxima
      {-1, -1, 5, 5, 0, 5},               // the column x 0, one row
      {400, 10, -20, 99999, 319, 190},    // past the screen's edges
  };
  for (const Case& c : cases) {
    ScriptSet set = one_script(do_({
        cmd(163, {n(300), n(190)}),
        cmd(164, {n(c.x1), n(c.x2), n(c.y1), n(c.y2)}),
        wg(1, add(cmd(160), n(100))), wg(2, add(cmd(161), n(100))),
        cmd(164, {n(-1), n(-1), n(-1), n(-1)}),
        cmd(163, {n(300), n(190)}), wg(3, cmd(160)),
    }));
    const ScriptRun r = run(set);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.x2) + "," + std::to_string(c.y1) + "," +
                 std::to_string(c.y2));
    EXPECT_EQ(global_of(r, 1), 100 + c.want_x) << r.out;
    EXPECT_EQ(global_of(r, 2), 100 + c.want_y);
    EXPECT_EQ(global_of(r, 3), 300) << "all four -1 free it";
  }
}

TEST(AudioPlatformCommands, PositionsVolumesAndFixedAnswers) {
  ScriptSet set = one_script(do_({
      wg(1, cmd(804)), wg(2, cmd(806)),                    // no position query: -1
      wg(3, add(cmd(803), n(100))),
      cmd(726, {n(400)}), wg(4, cmd(725)),
      cmd(726, {n(51)}), wg(5, cmd(725)),
      cmd(622, {n(-7)}), wg(6, add(cmd(621), n(100))),
      cmd(622, {n(12)}), wg(7, cmd(621)),
      wg(8, cmd(553)), wg(9, add(cmd(554), n(100))),
      cmd(604, {n(1001), n(-1), n(-1)}),                   // bad slot
      cmd(604, {n(0), n(-1), n(-1)}),                      // prepared, only logged
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), -1) << r.out;
  EXPECT_EQ(global_of(r, 2), -1);
  EXPECT_EQ(global_of(r, 3), 100);
  EXPECT_EQ(global_of(r, 4), 255);
  EXPECT_EQ(global_of(r, 5), 51);
  EXPECT_EQ(global_of(r, 6), 100);
  EXPECT_EQ(global_of(r, 7), 12);
  EXPECT_EQ(global_of(r, 8), 1);
  EXPECT_EQ(global_of(r, 9), 100);
  EXPECT_TRUE(has(r.log, "invalid save slot 1001 (range 1 to 1000)")) << r.log;
  // No slot: nothing attached, the default subject and body, and the
  // platform's refusal to send as an error line.
  EXPECT_TRUE(has(r.log, " feedback' body: '(Please include a helpful description of the problem here)'"))
      << r.log;
  EXPECT_TRUE(has(r.log, "! email_files only supported on Android")) << r.log;
}

TEST(InputCommands, GamepadsKeysAndTextInputByPlayer) {
  ScriptSet set = one_script(do_({
      wg(1, add(cmd(679, {n(7)}), n(100))),                 // player 7 has no gamepad
      wg(2, eq(cmd(679, {n(0)}), cmd(679, {n(1)}))),        // 0 and 1 share the first
      wg(3, eq(cmd(680, {n(0)}), cmd(680, {n(1)}))),
      wg(4, add(cmd(681, {n(16)}), n(100))),                // outside 0..15: reported
      wg(5, add(cmd(533), n(100))),
      cmd(531, {n(2)}),                                     // not enabled: reported
      cmd(532, {n(1)}), wg(6, cmd(533)),
      wg(7, add(cmd(676, {n(30), n(0)}), n(100))),          // no key held
      cmd(692, {n(3), n(200), n(0)}),                       // bad scancode
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 100) << r.out;
  EXPECT_EQ(global_of(r, 2), 1);
  EXPECT_EQ(global_of(r, 3), 1);
  EXPECT_EQ(global_of(r, 4), 100);
  EXPECT_EQ(global_of(r, 5), 100);
  EXPECT_EQ(global_of(r, 6), 1);
  EXPECT_EQ(global_of(r, 7), 100);
  for (const char* message :
       {"invalid player number 16 (range 0 to 15)",
        "'get input text' needs to be enabled with 'enable input text'",
        "invalid scancode 200 (range -9 to 163)"})
    EXPECT_TRUE(has(r.log, message)) << message << "\n" << r.log;
}

TEST(InputCommands, OnScreenKeyboardsKeepTheTextWhenNobodyCanType) {
  ScriptSet set = one_script(do_({
      cmd(556, {n(4), n(-1), n(9)}),                        // unknown player: default keys
      cmd(599, {n(4), n(10)}),
      cmd(674, {n(0)}), cmd(674, {n(1001)}),
      wg(1, n(1)),
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 1) << r.out;
  for (const char* message :
       {"WARNING: gamepad_virtual_keyboard: can't get arrowset for multi_player 9",
        "gamepad_virtual_keyboard player=-1", "touch_virtual_keyboard: no input; text unchanged",
        "invalid save slot 1001 (range 1 to 1000)"})
    EXPECT_TRUE(has(r.log, message)) << message << "\n" << r.log;
}

TEST(MenuItemCommands, AHandleOfNoOpenItemGivesTheDefaultAnswers) {
  ScriptSet set = one_script(do_({
      wg(1, add(cmd(671, {n(12345)}), n(100))),   // selectable: 0
      wg(2, cmd(672, {n(12345)})),                // disabled: 1
      wg(3, cmd(673, {n(12345)})),                // usable: 1
      wg(4, add(cmd(688, {n(777)}), n(100))),     // no such menu
      wg(5, add(cmd(517, {n(777), n(0)}), n(100))),
      cmd(432, {n(12345)}),
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 100) << r.out;
  EXPECT_EQ(global_of(r, 2), 1);
  EXPECT_EQ(global_of(r, 3), 1);
  EXPECT_EQ(global_of(r, 4), 100);
  EXPECT_EQ(global_of(r, 5), 100);
  EXPECT_TRUE(has(r.log, "12345")) << r.log;
}
