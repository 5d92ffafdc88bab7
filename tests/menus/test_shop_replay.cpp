// The shops in a replayed play of the demo game, read back through the
// demo's report script (traced with "-print"): a shopkeeper beside the start
// gives 10 gold and hands over to the market's box, which opens shop 0; the
// party buys a Potion with the 10 gold and hires Cid; an NPC below the start
// runs the report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "fixtures/npc_lumps.h"
#include "fixtures/textbox_lumps.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using test_support::find_text;
using test_support::first_showing;
using test_support::screenshots;
using test_support::TextAt;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1, kDown = 80, kRight = 77;
constexpr int kGiftBox = fixtures::demo_last_box + 1;   // appended after the demo's own boxes

std::string player() { return std::getenv("QUENDARO_GAME"); }

void put_word(std::string& bytes, size_t at, int16_t value) {
  bytes[at] = char(uint16_t(value) & 0xFF);
  bytes[at + 1] = char(uint16_t(value) >> 8);
}

// The demo game with two more NPCs on map 0: a shopkeeper right of the
// start, two tiles east (a box of 10 gold, then the market box), and the
// reporter one tile south-east (the report script).
std::vector<fixtures::Lump> shop_game() {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::NPCDefWords keeper = fixtures::new_npc_def_words(), reporter = fixtures::new_npc_def_words();
  keeper[0] = 2;
  keeper[4] = kGiftBox;
  reporter[0] = 3;
  reporter[12] = fixtures::demo_report_script;
  fixtures::TextBoxRecord gift;
  gift.text[0] = "Take these 10 gold.";
  gift.money_condition = -1;
  gift.money_change = 10;
  gift.next_condition = -1;
  gift.next_box = fixtures::demo_market_box;
  for (fixtures::Lump& l : lumps) {
    if (l.name == "demo.n00") {
      l.data += fixtures::npc_def_bytes({keeper, reporter}).substr(7);
    } else if (l.name == "demo.l00") {
      const int defs = 7;   // the demo's own, 0-6
      const struct { int slot, x, y, def; } placed[] = {
          {7, fixtures::demo_start_x + 2, fixtures::demo_start_y, defs},
          {8, fixtures::demo_start_x + 1, fixtures::demo_start_y + 1, defs + 1}};
      for (const auto& p : placed) {
        const int16_t fields[4] = {int16_t(p.x), int16_t(p.y + 1), int16_t(p.def + 1), 2};
        for (int a = 0; a < 4; ++a) put_word(l.data, 7 + size_t(a * 300 + p.slot) * 2, fields[a]);
      }
    } else if (l.name == "demo.say") {
      l.data += fixtures::textbox_record_bytes(gift);
    } else if (l.name == "demo.gen") {
      put_word(l.data, 7 + 2 * 39, kGiftBox);
    }
  }
  return lumps;
}

// Presses of key at these ticks (down, held, up).
std::string presses(const std::vector<std::pair<int, uint8_t>>& at) {
  std::vector<fixtures::RecordedTick> ticks;
  for (const auto& [t, key] : at) {
    ticks.push_back({t, 17, {{key, 7}}, ""});
    ticks.push_back({t + 1, 17, {{key, 1}}, ""});
    ticks.push_back({t + 2, 17, {{key, 0}}, ""});
  }
  return fixtures::input_recording_bytes(ticks);
}

// Plays the game with the recording until the report's party line was
// traced (or a minute went by), then closes the player as a window manager
// would; the standard output.
std::string play_until_report(const fixtures::TempDir& dir, const std::string& game, const std::string& input,
                              const std::string& extra = "") {
  fs::create_directories(dir.at("tmp"));
  fs::create_directories(dir.at("cfg"));
  fixtures::write_file_bytes(dir.at("R.qndkeys"), input);
  const std::string script =
      "HOME='" + dir.path() + "' XDG_CONFIG_HOME='" + dir.at("cfg") + "' '" + player() +
      "' -autotest -runfast -print " + extra + " -replayinput R.qndkeys '" + game +
      "' </dev/null >out.txt 2>err.txt & pid=$!; "
      "i=0; while [ $i -lt 3000 ] && kill -0 $pid 2>/dev/null; do "
      "grep -q '^party: ' out.txt && break; sleep 0.02; i=$((i+1)); done; "
      "kill -TERM $pid 2>/dev/null; "
      "i=0; while [ $i -lt 300 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
      "kill -KILL $pid 2>/dev/null; wait $pid";
  fixtures::write_file_bytes(dir.at("run.sh"), script + "\n");
  run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' bash run.sh");
  return read_file(dir.at("out.txt"));
}

std::string line_starting(const std::string& text, const std::string& start) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) return line;
  return "";
}

TEST(ShopReplay, TheMarketBoxOpensTheShopWhereTheGiftBuysAPotionAndCidIsHired) {
  fixtures::TempDir dir{"qnd_shop_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("shop.rpg"), shop_game()));
  const std::string out = play_until_report(
      dir, dir.at("shop.rpg"),
      presses({{20, kEnter},                                  // the title: a new game
               {80, kRight},                                  // beside the shopkeeper
               {110, kEnter}, {140, kEnter}, {170, kEnter},   // talk; the gift; the market box
               {210, kEnter}, {250, kEnter}, {290, kEsc},     // Buy; a Potion; back
               {320, kDown}, {330, kDown}, {350, kEnter},     // Hire
               {390, kEnter}, {470, kEsc},                    // Cid joins; back
               {500, kEsc},                                   // out of the shop
               {540, kDown}, {570, kEnter}}),                 // face the reporter; the report
      "-autosnap 5");
  const std::string values = line_starting(out, "money = ");
  ASSERT_FALSE(values.empty()) << out << read_file(dir.at("g_debug.txt"));
  EXPECT_NE(values.find("money = 0, potions = 1, swords = 0,"), std::string::npos)
      << "the gift of 10 paid for one Potion\n" << values;
  EXPECT_EQ(line_starting(out, "party: "), "party: Ann,Cid,,,") << "Cid hired once\n" << out;

  // On screen: the shop's entries in their order, the Potion's stock before
  // and after the purchase with its message, and Cid's.
  const std::vector<Picture> shots = screenshots(dir);
  const int menu = first_showing(shots, "Sell");
  ASSERT_GE(menu, 0) << "the shop menu";
  int last_y = -1;
  for (const char* entry : {"Buy", "Sell", "Hire", "Inn", "Equip", "Exit"}) {
    const std::vector<TextAt> at = find_text(shots[size_t(menu)], entry);
    ASSERT_FALSE(at.empty()) << entry;
    EXPECT_GT(at[0].y, last_y) << entry << " below the one before";
    last_y = at[0].y;
  }
  const int two = first_showing(shots, "2 in stock");
  ASSERT_GE(two, 0) << "the Potion before the purchase";
  const int bought = first_showing(shots, "Purchased Potion", two);
  ASSERT_GT(bought, two);
  EXPECT_GE(first_showing(shots, "1 in stock", two), bought) << "one left after it";
  EXPECT_GT(first_showing(shots, "Cid Joined!", bought), bought);
}

}  // namespace
