// From outside: enginetool draws a menu record and a text box of a small
// game and prints what it drew; the BMP's box lies where the layout says.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fixtures/lumps.h"
#include "fixtures/menus_demo_game.h"
#include "support/test_files.h"

namespace {

class MenusFromOutside : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fixtures::write_game_rpg(dir.at("demo.rpg"), fixtures::menus_demo_game())); }
  CommandRun run(const std::string& args) { return run_enginetool(dir.path(), args); }
  // Pixel of an 8-bit BMP written by the tool (rows stored bottom up).
  int pixel(const std::string& name, int x, int y) {
    const std::string b = read_file(dir.path() + "/" + name);
    auto u32 = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
             static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
             static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
    };
    if (b.size() < 54) return -1;
    const uint32_t offset = u32(10), w = u32(18), h = u32(22);
    const uint32_t pitch = (w + 3) & ~3u;
    const size_t at = offset + static_cast<size_t>(h - 1 - y) * pitch + x;
    return at < b.size() ? static_cast<uint8_t>(b[at]) : -1;
  }
  static bool has(const CommandRun& r, const std::string& line) {
    return r.out.find(line + "\n") != std::string::npos;
  }
  fixtures::TempDir dir{"qnd_menus_outside"};
};

TEST_F(MenusFromOutside, MenuRender) {
  CommandRun small = run("menu-render demo.rpg 1 small.bmp");
  ASSERT_TRUE(small.started);
  EXPECT_EQ(small.exit_code, 0) << small.out;
  for (const char* line : {"rect=112,62,96,76", "pt=0", "top=0", "size=5", "item 0=One",
                           "item 5=Six", "hidden 6=Seven", "disabled=6"})
    EXPECT_TRUE(has(small, line)) << line << "\n" << small.out;
  // The box spans exactly 112..207 x 62..137 on the cleared page.
  const int background = pixel("small.bmp", 0, 0);
  EXPECT_EQ(pixel("small.bmp", 111, 100), background);
  EXPECT_NE(pixel("small.bmp", 112, 100), background);
  EXPECT_NE(pixel("small.bmp", 207, 100), background);
  EXPECT_EQ(pixel("small.bmp", 208, 100), background);
  EXPECT_EQ(pixel("small.bmp", 160, 61), background);
  EXPECT_NE(pixel("small.bmp", 160, 62), background);
  EXPECT_NE(pixel("small.bmp", 160, 137), background);
  EXPECT_EQ(pixel("small.bmp", 160, 138), background);

  CommandRun main = run("menu-render demo.rpg 0 main.bmp");
  EXPECT_EQ(main.exit_code, 0);
  for (const char* line : {"item 0=Items", "item 1=Spells", "item 6=Order", "item 10=Quit",
                           "item 11=Volume", "item 14=Margins", "item 17=Music", "item 18=Sound"})
    EXPECT_TRUE(has(main, line)) << line << "\n" << main.out;
  EXPECT_NE(main.out.find("item 19="), std::string::npos) << "the script item";

  // Anchored right with offset 0: the box ends at the page centre.
  CommandRun right = run("menu-render demo.rpg 2 right.bmp");
  // "Right" in the game's 8-pixel font plus 8 pixels each side: 56 wide.
  EXPECT_TRUE(right.out.rfind("rect=104,", 0) == 0) << right.out;
  EXPECT_TRUE(has(right, "rect=104,87,56,26")) << right.out;

  // A record that does not exist is an empty menu.
  CommandRun none = run("menu-render demo.rpg 99 none.bmp");
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_TRUE(has(none, "pt=-1"));
  EXPECT_EQ(none.out.find("item "), std::string::npos);

  EXPECT_EQ(run("menu-render demo.rpg x bad.bmp").exit_code, 1);
  EXPECT_EQ(run("menu-render missing.rpg 0 bad.bmp").exit_code, 1);
  EXPECT_NE(run("menu-render demo.rpg 0").exit_code, 0) << "usage";
}

TEST_F(MenusFromOutside, TextboxRender) {
  struct Case {
    const char* box;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"0", {"box=0", "height=32", "line 0=Hello there.", "line 1=Second line."}},
      {"1", {"box=1", "height=16", "choice 0=Yes", "choice 1=No"}},
      {"6", {"box=6", "height=80"}},
      {"7", {"box=7", "height=40", "line 2=Three"}},
      {"3", {"box=4", "line 0=Four"}},     // the instead cycle stops at the box leading back
      {"-5", {"box=0", "height=32"}},
      {"5", {"script=7"}},
  };
  for (const Case& c : cases) {
    CommandRun r = run(std::string("textbox-render demo.rpg ") + c.box + " box.bmp");
    EXPECT_EQ(r.exit_code, 0) << c.box;
    for (const auto& line : c.lines) EXPECT_TRUE(has(r, line)) << c.box << ": " << line << "\n" << r.out;
  }
  const std::string log = read_file(dir.path() + "/g_debug.txt");
  EXPECT_NE(log.find("LoadTextBox: invalid record: -5"), std::string::npos);
  EXPECT_NE(log.find("Textbox instead loop at box 4"), std::string::npos);
  EXPECT_EQ(run("textbox-render demo.rpg two box.bmp").exit_code, 1);
}

}  // namespace
