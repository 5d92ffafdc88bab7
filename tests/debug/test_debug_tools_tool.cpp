// "enginetool debug-captions", "npc-info" and "textbox-info" from outside, on
// the demo game and on a small game with tag names and text boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/game_data.h"
#include "fixtures/game_texts.h"
#include "fixtures/lumps.h"
#include "fixtures/textbox_lumps.h"
#include "support/test_files.h"

namespace {

// Returns the lines that end in a line break and drops anything after the last one. Output such as
// "a\nb\n" gives two entries, so the sizes checked below equal the number of printed lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  return out;
}

class DebugToolsTool : public ::testing::Test {
 protected:
  fixtures::TempDir dir{"qnd_debug_tools"};
};

TEST_F(DebugToolsTool, CaptionsInEachState) {
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  // The quotes keep the path one argument when the command line is split.
  const std::string game = "'" + dir.at("demo.rpgdir") + "'";
  const CommandRun plain = run_enginetool(dir.path(), "debug-captions " + game);
  ASSERT_EQ(plain.exit_code, 0);
  const std::vector<std::string> caps = lines_of(plain.out);
  // Six map tools and 43 common lines make 49. The same sum with a single F1 line gives the 44
  // expected for the CPU state below.
  ASSERT_EQ(caps.size(), 49u);
  EXPECT_EQ(caps[0], "Minimap (F1)");
  EXPECT_EQ(caps[6], "Tag debugger (F4)");
  EXPECT_EQ(caps.back(), "Mouse Options");
  // The key-only F8 and F10 entries have no line.
  for (const std::string& c : caps) EXPECT_FALSE(c.empty());

  const std::vector<std::string> cpu = lines_of(run_enginetool(dir.path(), "debug-captions " + game + " cpu=1").out);
  ASSERT_EQ(cpu.size(), 44u);
  EXPECT_EQ(cpu[0], "Help for CPU usage (F1)");
  EXPECT_EQ(cpu[1], "Tag debugger (F4)");
  const std::vector<std::string> box = lines_of(run_enginetool(dir.path(), "debug-captions " + game + " textbox=1").out);
  EXPECT_EQ(box[0], "See textbox info (F1)");
  // Three settings are combined in one run since they touch different lines of the list.
  const std::string prof = run_enginetool(dir.path(), "debug-captions " + game + " profiling=1 errors=3 gen205=1").out;
  // The line breaks on both sides of the text demand a whole line, so a longer caption that
  // contains it would not pass.
  EXPECT_NE(prof.find("\nStop script profiling (S/C-F9)\n"), std::string::npos);
  EXPECT_EQ(prof.find("Start script+command profiling"), std::string::npos);
  EXPECT_NE(prof.find("\nView g_debug.txt: 3 errors (S/C-F8)\n"), std::string::npos);
  EXPECT_NE(prof.find("\nSwitch to release mode (hide errors)\n"), std::string::npos);
  // An unknown setting must end in an error code; otherwise a mistyped name would quietly print
  // the default list.
  EXPECT_NE(run_enginetool(dir.path(), "debug-captions " + game + " bogus=1").exit_code, 0);
}

TEST_F(DebugToolsTool, NpcInfoOfTheDemoMap) {
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  const CommandRun r = run_enginetool(dir.path(), "npc-info '" + dir.at("demo.rpgdir") + "' 0");
  ASSERT_EQ(r.exit_code, 0);
  // Each description is six lines (no pathing), then a blank line.
  const std::vector<std::string> out = lines_of(r.out);
  ASSERT_FALSE(out.empty());
  // Six lines and a blank one make seven per NPC, so the total divides by seven however many NPCs
  // the map has.
  ASSERT_EQ(out.size() % 7, 0u);
  EXPECT_EQ(out[0].find("Local ID "), 0u);
  EXPECT_NE(out[0].find("npcref ${K"), std::string::npos) << "markup is kept";
  EXPECT_EQ(out[6], "");
  // The demo game has no map 99, which must be reported through the exit code.
  EXPECT_NE(run_enginetool(dir.path(), "npc-info '" + dir.at("demo.rpgdir") + "' 99").exit_code, 0);
}

TEST_F(DebugToolsTool, TextboxInfoOfTheExampleBox) {
  fixtures::GameData game = fixtures::current_game_data();
  std::vector<std::string> names(13);
  names[12] = "Door unlocked";
  // Tag 7 gets the long name because box 3 depends on it; box 4 uses tag 7 for the battle too, but
  // that caption shows the number and not the name.
  names[7] = "A tag name that is much too long";
  game.extra.push_back({game.prefix + ".tmn", fixtures::tag_names_bytes(names)});
  game.gen[56] = 12;
  std::vector<fixtures::TextBoxRecord> boxes(6);
  // Box 4 has one action of each kind. The next box depends on tag 12 being on, the battle on tag
  // 7 being off, and the money condition -1 holds at all times.
  boxes[4].next_box = 5;
  boxes[4].next_condition = 12;
  boxes[4].battle_condition = -7;
  boxes[4].money_condition = -1;
  // Bit 3 of the flags is the one shown as "[Restore music]".
  boxes[4].flags = 1 << 3;
  boxes[3].next_box = 5;
  boxes[3].next_condition = 7;
  fixtures::add_textboxes(game, boxes);
  // The game is written last, once the names, word 56 and the boxes are all in place.
  ASSERT_TRUE(fixtures::write_game_rpgdir(dir.at("t.rpgdir"), game));
  const CommandRun r = run_enginetool(dir.path(), "textbox-info '" + dir.at("t.rpgdir") + "' 4");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "Text box 4\nActions afterwards:\nIF TAG 12=ON (Door unlocked): box 5\n"
            "[Battle:tag7 OFF] [Money] [Restore music] \n");
  // Box 0 was left blank, so its title is the whole output.
  EXPECT_EQ(run_enginetool(dir.path(), "textbox-info '" + dir.at("t.rpgdir") + "' 0").out, "Text box 0\n");
  // The follow-up line fits 96 pixels less than the 320-pixel screen.
  const std::vector<std::string> cut = lines_of(run_enginetool(dir.path(), "textbox-info '" + dir.at("t.rpgdir") + "' 3").out);
  // The follow-up line ends with a line break of its own.
  ASSERT_EQ(cut.size(), 4u);
  EXPECT_EQ(cut[3], "");
  // The cut is made in the tag's name, while the closing parenthesis and the number of the next
  // box survive.
  EXPECT_NE(cut[2].find("...): box 5"), std::string::npos) << cut[2];
}

}  // namespace
