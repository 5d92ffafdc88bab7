// The menu commands on assembled scripts run in this process: menus made by
// scripts, their settings by offset and their items by handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "fixtures/menu_lumps.h"
#include "fixtures/script_assembler.h"
#include "menus/menu_stack.h"
#include "script/support_scripts.h"
#include "support/log_capture.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;

namespace {

// Runs assembled scripts that call menu commands by number and checks what they answered. A script
// stores each answer in a global; run_body runs it in this process and copies the first 40 globals
// into kept, so that keep(7, ...) is checked as kept[7]. The menus stay open after such a run, and
// tests also read or change menus and mstates directly. The last two tests hand a script to the
// script tool instead and check its output, log and globals.
std::vector<int32_t> kept;
const std::vector<std::string> kStrings = {"Alpha", "Beta"};

// Runs body as script 1 and returns once its globals are copied. It does not reset the menu stack,
// so a second call in one test still finds the menus of the first.
void run_body(Nodes body) {
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "main";
  s.root = do_(std::move(body));
  s.strings = kStrings;
  set.scripts.push_back(s);
  ScriptEnv env(set);
  env.run(1);
  // Only globals 0 to 39 are copied, so a test must keep its results below 40. Each run replaces
  // the whole of kept.
  kept.assign(global_variables.begin(), global_variables.begin() + 40);
}
ScriptNode keep(int32_t g, ScriptNode v) { return writeglobal(n(g), std::move(v)); }
ScriptNode g_(int32_t id) { return readglobal(n(id)); }
// Results that may be 0 are kept plus 100.
ScriptNode keep100(int32_t g, ScriptNode v) { return keep(g, add(std::move(v), n(100))); }
// Loads an entry of kStrings into script string s. The offset is worked out from kStrings, so the
// running script must carry that same table; the tool test passes kStrings for this reason.
ScriptNode string_from_table(int32_t s, int32_t entry) {
  return cmd(251, {n(s), n(fixtures::script_string_offsets(kStrings)[size_t(entry)])});
}

class MenuCommands : public ::testing::Test {
 protected:
  // The stack is shared by the whole process. Without a reset, menus of an earlier test would
  // shift indexes such as menus[0].
  void SetUp() override { reset_menu_stack(); }
  void TearDown() override { reset_menu_stack(); }
};

}  // namespace

// Globals 4, 5 and 6 hold the items in order, captioned Alpha, Beta, Alpha. The repeated caption
// lets the search show that it stops at the first match and can go on after a given item.
TEST_F(MenuCommands, ItemsOfAScriptMadeMenu) {
  LogCapture log;
  run_body({
      keep100(30, cmd(281)), keep100(31, cmd(289)),   // no menu open: 0
      keep(1, cmd(279)),
      keep(2, cmd(281)), keep(3, cmd(289)),
      keep(4, cmd(283, {g_(1)})), keep(5, cmd(283, {g_(1)})), keep(6, cmd(283, {g_(1)})),
      string_from_table(0, 0), cmd(286, {g_(4), n(0)}), cmd(286, {g_(6), n(0)}),
      string_from_table(0, 1), cmd(286, {g_(5), n(0)}),
      string_from_table(0, 0),
      keep(7, cmd(300, {g_(1), n(0)})),                 // the first "Alpha"
      keep(8, cmd(300, {g_(1), n(0), g_(4)})),          // the one after it
      keep(9, cmd(292, {g_(1), n(1), n(0)})),           // position 1: Beta
      keep(10, cmd(294, {g_(5), n(0)})),                // after Beta
      keep100(11, cmd(293, {g_(4), n(0)})),             // before the first: 0
      keep(12, cmd(296, {g_(6)})), keep(13, cmd(295, {n(-1)})),
      keep100(14, cmd(297, {g_(5)})),
      cmd(299, {g_(4), g_(6)}), keep(15, cmd(303, {g_(4)})),
      cmd(285, {g_(5), n(1)}), keep(16, cmd(216, {n(1)})),
      cmd(284, {g_(5)}), keep100(17, cmd(292, {g_(1), n(2), n(0)})),  // two items left
      keep(18, cmd(302, {g_(1)})),
      cmd(280, {g_(1)}),
      keep100(19, cmd(302, {g_(1)})), keep100(20, cmd(281)),
  });
  EXPECT_EQ(kept[30], 100);
  EXPECT_EQ(kept[31], 100);
  EXPECT_NE(kept[1], 0);
  EXPECT_EQ(kept[2], kept[1]);
  EXPECT_EQ(kept[3], kept[1]);
  EXPECT_EQ(kept[7], kept[4]);
  EXPECT_EQ(kept[8], kept[6]);
  EXPECT_EQ(kept[9], kept[5]);
  EXPECT_EQ(kept[10], kept[6]);
  EXPECT_EQ(kept[11], 100);
  EXPECT_EQ(kept[12], 1);
  EXPECT_EQ(kept[13], kept[6]);
  EXPECT_EQ(kept[14], kept[1] + 100);
  // Positions count from 0: the first Alpha was made at 0 and stands at 2, the old place of the
  // third item, after command 299.
  EXPECT_EQ(kept[15], 2);
  // Command 285 put the caption of the second item into string 1, and 216 gives its length.
  EXPECT_EQ(kept[16], 4);   // "Beta"
  EXPECT_EQ(kept[17], 100);
  EXPECT_EQ(kept[18], 1);
  EXPECT_EQ(kept[19], 100);
  EXPECT_EQ(kept[20], 100);
  // The calls that find nothing answer 0 without an error of this level.
  EXPECT_FALSE(log.contains("Scripterr(errlvl=5")) << log.text();
}

// Writes settings by offset and reads them back, then checks the C++ fields behind them. Bad
// offsets, a bad menu number and a stale handle must answer 0 and leave a message.
TEST_F(MenuCommands, SettingsByOffsetAndTheirReports) {
  LogCapture log;
  run_body({
      keep(1, cmd(279)), keep(2, cmd(283, {g_(1)})),
      cmd(276, {g_(1), n(18), n(2)}), keep(3, cmd(275, {g_(1), n(18)})),
      cmd(276, {g_(1), n(12), n(3)}), keep(4, cmd(275, {g_(1), n(12)})),
      keep100(5, cmd(275, {g_(1), n(26)})), cmd(276, {g_(1), n(26), n(1)}),
      cmd(278, {g_(2), n(28), n(5)}), keep(6, cmd(277, {g_(2), n(28)})),
      cmd(278, {g_(2), n(30), n(77)}), keep100(7, cmd(277, {g_(2), n(29)})), keep(8, cmd(277, {g_(2), n(30)})),
      cmd(278, {g_(2), n(22), n(4)}), keep(9, cmd(277, {g_(2), n(22)})),
      keep100(10, cmd(277, {g_(2), n(40)})),
      keep100(11, cmd(274, {n(5), n(0)})),     // beyond the game's menus
      keep100(12, cmd(275, {n(12345), n(12)})),
  });
  EXPECT_EQ(kept[3], 2);
  // Stops before menus[0] is used if there is none. A size of 1 also shows that the refused menu 5
  // opened nothing.
  ASSERT_EQ(menus.size(), 1u);
  // Offset 18 was written as 2, is held as 3 and reads back as 2, so script and field differ by
  // one.
  EXPECT_EQ(menus[0]->anchor_horiz, 3);      // stored as the value + 1
  EXPECT_EQ(menus[0]->allow_gameplay, -1);   // a script's own menu lets play go on
  // Offsets 29 and 30 are the first two extra values. Writing 77 at 30 alone fills the one before
  // it with 0, which is what reading 29 gives.
  EXPECT_EQ(menus[0]->items[0]->extra.values(), (std::vector<int32_t>{0, 77}));
  EXPECT_EQ(mstates[0].need_update, -1);
  EXPECT_EQ(kept[4], 3);
  EXPECT_EQ(kept[5], 100);
  EXPECT_EQ(kept[6], 5);
  EXPECT_EQ(kept[7], 100);
  EXPECT_EQ(kept[8], 77);
  EXPECT_EQ(kept[9], 4);
  EXPECT_EQ(kept[10], 100);
  EXPECT_EQ(kept[11], 100);
  EXPECT_EQ(kept[12], 100);
  EXPECT_TRUE(log.contains("readmenuint: read_menu_int: 26 is an invalid integer offset")) << log.text();
  EXPECT_TRUE(log.contains("writemenuint: write_menu_int: 26 is an invalid integer offset"));
  EXPECT_TRUE(log.contains("readmenuitemint: read_menu_item_int: 40 is an invalid integer offset"));
  EXPECT_TRUE(log.contains("invalid menu ID 5")) << log.text();
  EXPECT_TRUE(log.contains("Expected menu handle, got")) << log.text();
}

// Menu 1 is opened first and so lies below menu 2: command 290 looks down the stack, 291 up, and
// both give 0 at its ends. Command 282 then puts menu 1 on top.
TEST_F(MenuCommands, NeighboursOnTheStackAndBringingForward) {
  LogCapture log;
  run_body({
      keep(1, cmd(279)), keep(2, cmd(279)),
      keep(3, cmd(290, {g_(2)})), keep100(4, cmd(291, {g_(2)})), keep100(5, cmd(290, {g_(1)})),
      cmd(282, {g_(1)}), keep(6, cmd(281)),
      keep(7, cmd(283, {g_(1)})), keep(8, cmd(296, {g_(7)})),
      cmd(278, {g_(7), n(23), n(2)}),   // a label of subtype 2 cannot be selected
      keep100(9, cmd(296, {g_(7)})),
  });
  EXPECT_EQ(kept[3], kept[1]);
  EXPECT_EQ(kept[4], 100);
  EXPECT_EQ(kept[5], 100);
  EXPECT_EQ(kept[6], kept[1]);
  EXPECT_EQ(kept[8], 1);
  // The same item could be selected a moment before; only the write at offset 23 lies between the
  // two calls.
  EXPECT_EQ(kept[9], 100);
  EXPECT_TRUE(log.contains("Scripterr(errlvl=1 info):  Can't select unselectable menu item")) << log.text();
}

TEST_F(MenuCommands, ItemUnderAPixelOfTheTopMostMenuThatHasOne) {
  // Two menus of three items; the rows are where a drawing left them: the
  // lower menu's at (10, 20), the upper one's at (10, 50), 10 pixels apart.
  run_body({keep(1, cmd(279)), keep(2, cmd(283, {g_(1)})), keep(3, cmd(283, {g_(1)})), keep(4, cmd(283, {g_(1)})),
            keep(5, cmd(279)), keep(6, cmd(283, {g_(5)})), keep(7, cmd(283, {g_(5)}))});
  // Nothing is drawn here, so the layout is filled in by hand. Slot 0 is the bottom menu, with
  // rows at y 20, 30 and 40; slot 1 has rows at 50 and 60 in a rectangle that reaches down to 80.
  for (int slot = 0; slot < 2; ++slot) {
    MenuState& st = mstates[size_t(slot)];
    st.has_rect = -1;
    st.rect = RectType{10, slot == 0 ? 20 : 50, 60, 30};
    st.spacing = 10;
    st.first = 0;
    st.top = 0;
    st.size = 2;
    st.last = int32_t(menus[size_t(slot)]->items.size()) - 1;
  }
  // Both flags are needed for the hidden row: disabled, and hidden when disabled.
  menus[0]->items[2]->disabled = -1;
  menus[0]->items[2]->hide_disabled = -1;
  // Runs a second script over the menus still open, and takes off the 100 that keep100 added.
  const auto at = [](int32_t x, int32_t y) {
    run_body({keep100(1, cmd(619, {n(x), n(y)}))});
    return kept[1] - 100;
  };
  // Handles come from the menus themselves, since each call of at replaces kept.
  const int32_t lower_second = menus[0]->items[1]->handle, upper_first = menus[1]->items[0]->handle;
  // (31 - 20) / 10 is row 1 of the lower menu; the upper one starts only at 50.
  EXPECT_EQ(at(15, 31), lower_second);
  EXPECT_EQ(at(15, 52), upper_first);
  EXPECT_EQ(at(15, 45), 0);   // a hidden row
  EXPECT_EQ(at(15, 75), 0);   // below the upper menu's last item
  EXPECT_EQ(at(5, 31), 0);
}

TEST(ScreenCommands, EmptySlotsAndMissingShopsOpenNothing) {
  // Each of these would wait in its screen for the player; refused, the
  // script ends in its first tick.
  fixtures::TempDir dir{"qnd_screen_cmds"};
  const ScriptRun r = run_script_tool(
      dir, fixtures::single_script(do_({cmd(150, {n(4)}), cmd(150, {n(2)}), cmd(152, {n(-1)}), cmd(152, {n(3)}),
                                        cmd(154, {n(5)}), cmd(37, {n(99)}), cmd(37, {n(-1)}),
                                        writeglobal(n(9), n(1))}),
                                   {}, 0),
      1);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Global 9 is written last, so its 1 shows that the script got past each refused command, and
  // ticks=1 that none of them waited.
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 9=1\n") << r.err;
  // Tells a refusal from a command that the interpreter does not know, which might also let the
  // script run through.
  EXPECT_FALSE(has(r.err, "Unsupported script command")) << r.err;
}

// Command 274 opens menus by their number in the game data, so this test writes a game with menus
// 0 to 3. After opening 3, 1 and 3 again, the stack is 1 with 3 above it, and both openings of 3
// give one handle.
TEST(MenuCommandsTool, OpeningAMenuTwiceLeavesOneCopyOnTop) {
  fixtures::GameData game = fixtures::current_game_data();
  std::vector<fixtures::MenuRecord> records(4);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].name = "Menu " + std::to_string(i);
    records[i].items.push_back({.caption = "Row"});
  }
  fixtures::add_menus(game, records);
  fixtures::add_scripts(
      game, fixtures::single_script(
                do_({keep(1, cmd(274, {n(3), n(0)})), keep(2, cmd(274, {n(1), n(0)})),
                     keep(3, cmd(274, {n(3), n(0)})),                  // brought to the top, not opened again
                     keep(4, cmd(281)), keep(5, cmd(290, {g_(3)})),   // the top; below it menu 1
                     keep100(6, cmd(290, {g_(2)})),                    // and nothing below menu 1
                     keep(7, cmd(298, {g_(3)})), keep(8, cmd(301, {n(3)})),
                     keep(9, cmd(274, {n(3), n(1)})),                  // allowed a duplicate: a new one
                     keep100(10, cmd(302, {g_(9)})),
                     // Search after an item of another menu.
                     keep(11, cmd(283, {g_(2)})), string_from_table(0, 0),
                     keep100(12, cmd(300, {g_(3), n(0), g_(11)}))}),
                kStrings, 0));
  fixtures::TempDir dir{"qnd_menu_cmds"};
  const std::string folder = dir.at("demo.rpgdir");
  // Menus and scripts must be in the game before it is written, as the tool reads it from this
  // folder.
  fixtures::write_game_rpgdir(folder, game);
  const ScriptRun r = run_script_tool_on_folder(dir, folder, 1);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const int32_t first = global_of(r, 1);
  EXPECT_EQ(global_of(r, 3), first);
  EXPECT_EQ(global_of(r, 4), first);
  EXPECT_EQ(global_of(r, 5), global_of(r, 2));
  EXPECT_EQ(global_of(r, 6), 100);
  EXPECT_EQ(global_of(r, 7), 3);
  // Looked up before the duplicate is opened, while just one menu 3 is on the stack.
  EXPECT_EQ(global_of(r, 8), first);
  EXPECT_NE(global_of(r, 9), first);
  // 100 plus the single "Row" of the new copy.
  EXPECT_EQ(global_of(r, 10), 101);
  EXPECT_EQ(global_of(r, 12), 100);
  EXPECT_TRUE(has(r.log, "find menu item caption: 'search after' menu item doesn't belong to the same menu"))
      << r.log;
}
