// Built-in commands that use items and open screens, in player runs of the
// demo game whose new-game script is a test's: "use item" with the option
// that shows text boxes at once, and the script profiler while the script
// waits in a screen of its own (the hero picker, an item's target picker).
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"

using namespace fixtures::qs;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1, kShift = 97, kF9 = 67;
constexpr int kKey = 2;   // the Key: no use of its own

// A demo game whose new-game script is body; the Key shows the two-line box
// when used.
void write_game(const fixtures::TempDir& dir, Nodes body, bool boxes_at_once) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::set_new_game_script(lumps, std::move(body));
  for (fixtures::Lump& lump : lumps) {
    // Word 51 of an ".itm" record: minus the box an item shows.
    if (lump.name == "demo.itm") {
      const size_t at = size_t(kKey) * 2 * 240 + 2 * 51;
      const int16_t box = int16_t(-fixtures::demo_two_line_box);
      lump.data[at] = char(box & 0xFF);
      lump.data[at + 1] = char((box >> 8) & 0xFF);
    }
    // General option bit 34: bit 2 of word 178 (bit 18 of the set at 177).
    if (boxes_at_once && lump.name == "demo.gen") {
      if (lump.data.size() < 7 + 2 * 179) lump.data.resize(7 + 2 * 179, '\0');
      lump.data[7 + 2 * 178] = char(lump.data[7 + 2 * 178] | 4);
    }
  }
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("items.rpgdir"), lumps));
}

std::vector<std::string> play(const fixtures::TempDir& dir, const test_support::KeyRecording& keys) {
  const test_support::PlayerRun run(dir, {.game = "items.rpgdir", .keys = keys.bytes()});
  EXPECT_EQ(run.exit_code(), 0) << run.reports();
  return test_support::traces(run.log);
}

}  // namespace

// With option bit 34 the box that "use item" names is shown at once: the
// script's next command sees it as the current box, and "wait for text box"
// lasts until the player closes it. Without the option it is the request
// that the next tick shows, which "current text box" answers.
TEST(ItemScreenCommandRuns, UseItemShowsItsBoxAtOnceWhenTheGameSaysSo) {
  Nodes body;
  trace_number(body, cmd(490, {n(kKey)}));   // use item: 1 when used
  trace_number(body, cmd(320));               // current text box
  body.push_back(cmd(59));                    // wait for text box
  trace_number(body, cmd(320));
  body.push_back(cmd(73));                    // game over
  test_support::KeyRecording keys;
  keys.press(20, kEnter).press(70, kEnter);   // the title, then the box
  for (int t = 150; t < 350; t += 8) keys.press(t, kEsc);
  const std::string box = std::to_string(fixtures::demo_two_line_box);
  for (bool at_once : {true, false}) {
    fixtures::TempDir dir("qnd_use_item_box");
    write_game(dir, body, at_once);
    EXPECT_EQ(play(dir, keys), (std::vector<std::string>{"1", box, "-1"})) << "at once " << at_once;
  }
}

// Script profiling runs while the script opens the hero picker and then the
// Potion's target picker, each left open for 250 ticks. The time the player
// spends there is the screens', not the script's: the script's own time is a
// small part of the time between its traces before and after them.
TEST(ItemScreenCommandRuns, TheScriptProfilerStopsWhileAScreenIsOpen) {
  fixtures::TempDir dir("qnd_screen_profile");
  Nodes body;
  body.push_back(cmd(83, {n(0), n(0), n(5), n(0)}));   // Ann at 5 HP: the Potion cures
  body.push_back(wait(10));
  trace_number(body, n(1));
  trace_number(body, cmd(145, {n(-1), n(1)}));   // pick hero: slot 0
  trace_number(body, cmd(490, {n(0)}));          // use a Potion: used
  trace_number(body, n(2));
  write_game(dir, body, false);
  test_support::KeyRecording keys;
  keys.press(20, kEnter).chord(24, 26, 28, kShift, kF9);   // the title; profiling on
  keys.press(290, kEnter).press(545, kEnter);               // a hero, a target
  keys.chord(570, 572, 574, kShift, kF9);                  // profiling off: the report
  keys.mark(600);
  const test_support::PlayerRun run(dir, {.game = "items.rpgdir",
                                          .options = "-debugkeys -autotest -runfast",
                                          .keys = keys.bytes_every_tick(600),
                                          .autosnap = 1,
                                          .until_checkpoints = 590});
  ASSERT_EQ(test_support::traces(run.log), (std::vector<std::string>{"1", "0", "1", "2"})) << run.log;
  // The seconds of the log lines that trace 1 and 2.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.log, m, std::regex("\\n *([0-9.]+)  [^\\n]*TRACE: 1\\r?\\n")));
  const double before = std::stod(m[1].str());
  ASSERT_TRUE(std::regex_search(run.log, m, std::regex("\\n *([0-9.]+)  [^\\n]*TRACE: 2\\r?\\n")));
  const double screens_ms = (std::stod(m[1].str()) - before) * 1000;
  ASSERT_TRUE(std::regex_search(run.log, m, std::regex("\\n[^\\n]* ([0-9.]+)ms +[0-9.]+ms +[^\\n]*us +[0-9]+  new game")))
      << run.log;
  const double script_ms = std::stod(m[1].str());
  ASSERT_GE(screens_ms, 200) << "the screens were open too short a time to tell";
  EXPECT_LT(script_ms, screens_ms / 4) << run.log;
}
