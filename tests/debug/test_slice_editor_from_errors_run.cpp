// The slice editor opened from a script error's dialog in a replayed play
// of the demo game: the new-game script makes a Container and, when K is
// pressed, treats it as a Sprite; the dialog's "Show this slice in the
// slice editor" opens the editor on the game's tree, where the Pan tool
// moves the view. The debug menu's slice tree dump before and after shows
// where the game's root was left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "debug/support_demo_variants.h"
#include "debug/support_key_runs.h"
#include "fixtures/script_assembler.h"
#include "support/debug_captions.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace {

using namespace fixtures::qs;
using namespace keys;

constexpr uint8_t kK = 37, kJ = 36, kN = 49, kHome = 71;

// Loops until the key is pressed.
fixtures::ScriptNode wait_for_key(uint8_t key) {
  return while_(eq(cmd(235, {n(key)}), n(0)), do_({wait(1)}));
}

fixtures::ScriptSet misused_container_scripts() {
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "new game";
  s.locals = 1;
  s.strings = {"erred", "done"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(s.strings);
  s.root = do_({cmd(5),                                             // the NPCs stand still
                setvar(lref(0), cmd(364, {n(30), n(20)})),          // a Container
                wait_for_key(kK),
                cmd(444, {l(0), n(1), n(1)}),                       // "place sprite" on it
                cmd(466, {n(at[0]), n(1)}),
                wait_for_key(kJ),
                cmd(466, {n(at[1]), n(1)}),
                while_(n(1), do_({wait(1)}))});
  return demo_scripts_with(s);
}

// The root's line of each slice tree dump in the log, in order.
std::vector<std::string> dumped_roots(const std::string& log) {
  std::vector<std::string> roots;
  const std::string heading = "----------------Slice Tree Dump---------------";
  for (size_t at = log.find(heading); at != std::string::npos; at = log.find(heading, at + 1)) {
    const size_t line = log.find('\n', at) + 1;
    const size_t end = log.find('\n', line);
    std::string text = log.substr(line, end - line);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t mark = text.find("! ");
    roots.push_back(mark == std::string::npos ? text : text.substr(mark + 2));
  }
  return roots;
}

// Opens the debug menu at tick, whose cursor starts on the row chosen last,
// and chooses row `to`; the tick after.
int choose_in_menu(KeyPlan& plan, int tick, int& cursor, int to) {
  plan.tap(tick, F8);
  const int t = plan.taps(tick + 4, to > cursor ? Down : Up, std::abs(to - cursor));
  plan.tap(t + 2, Enter);
  cursor = to;
  return t + 10;
}

TEST(SliceEditorFromErrors, PanningThereLeavesTheGamesRootWhereItWasAndTheTreeIsBorrowed) {
  fixtures::TempDir dir{"qnd_editor_from_error"};
  write_demo_variant(dir, misused_container_scripts(), {});
  const std::string game = dir.at("demo.rpgdir");
  const int dump_row = test_support::debug_menu_row(game, "List slices to g_debug.txt");
  const int debug_mode_row = test_support::debug_menu_row(game, "Switch to debug mode (show errors)");

  // Debug mode first, so that the script's error of level 5 is shown; then
  // the first dump, whose notice Enter dismisses.
  KeyPlan plan;
  plan.tap(20, Enter);
  int cursor = 0;
  int t = choose_in_menu(plan, 60, cursor, debug_mode_row);
  t = choose_in_menu(plan, t + 10, cursor, dump_row);
  plan.tap(t, Enter);
  plan.tap(t + 15, kK);
  t += 15;
  // The dialog: Ignore once, Ignore permanently, Hide all invalid call
  // messages, Hide all script errors, Stop this script, Show this slice...
  t = plan.taps(t + 15, Down, 5);
  plan.tap(t + 2, Enter);
  // The editor, its cursor on the slice: Home to the exit row at the top,
  // the Pan tool, five steps right, Pick again, out; the dialog again, and
  // Cancel ignores the error once.
  plan.tap(t + 10, kHome);
  plan.tap(t + 15, kN);
  t = plan.taps(t + 20, Right, 5);
  plan.tap(t + 4, Esc);
  plan.tap(t + 8, Esc);
  plan.tap(t + 18, Esc);
  // The second dump, then J lets the script trace its end.
  t = choose_in_menu(plan, t + 40, cursor, dump_row);
  plan.tap(t, Enter);
  plan.tap(t + 15, kJ);

  const test_support::PlayerRun run = play_demo_until(dir, plan, t + 60, "-debugkeys", "done = ", 1);

  EXPECT_NE(run.log.find("Scripterr(errlvl=5"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("TRACE: erred = 1"), std::string::npos) << "the script went on after the dialog\n" << run.log;
  const std::vector<std::string> roots = dumped_roots(run.log);
  ASSERT_EQ(roots.size(), 2u) << run.log;
  EXPECT_EQ(roots[0].rfind("Special lookup:root ", 0), 0u) << roots[0];
  EXPECT_NE(roots[0].find(" pos:0,0 "), std::string::npos) << roots[0];
  EXPECT_EQ(roots[1], roots[0]) << "the pan moved the editor's view, not the game";

  // The editor showed the tree as lent to it: its exit row, the top row at
  // (8, 4) once Home reached it, reads "Exit Editor".
  int exit_rows = 0, previous_rows = 0;
  for (const std::string& file : run.checkpoints()) {
    const RgbPicture top = crop(load_rgb(file), 0, 0, 160, 16);
    exit_rows += !test_support::find_text(top, "Exit Editor").empty();
    previous_rows += !test_support::find_text(top, "Previous Editor").empty();
  }
  EXPECT_GT(exit_rows, 10);
  EXPECT_EQ(previous_rows, 0);

  // Leaving saved the root-row setting, which only an editor of its own
  // tree keeps, beside the other three.
  const std::string settings = read_file(dir.at("cfg/QUENDARO/quendaro_config.ini"));
  EXPECT_NE(settings.find("sliceedit.show_root2 = YES"), std::string::npos) << settings;
  EXPECT_NE(settings.find("sliceedit.show_positions = NO"), std::string::npos) << settings;
}

}  // namespace
