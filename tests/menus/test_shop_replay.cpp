// The shops in a replayed play of the demo game, read back through the
// demo's report script (traced with "-print"): a shopkeeper beside the start
// gives 10 gold and hands over to the market's box, which opens shop 0; the
// party buys a Potion with the 10 gold and hires Cid; an NPC below the start
// runs the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/npc_lumps.h"
#include "fixtures/textbox_lumps.h"
#include "menus/support_demo_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace {

using namespace demo_replay;
using test_support::find_text;
using test_support::first_showing;
using test_support::TextAt;

constexpr int kGiftBox = fixtures::demo_last_box + 1;   // appended after the demo's own boxes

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
      const int defs = fixtures::demo_map0_npcs;   // the demo's own come first
      const struct { int slot, x, y, def; } placed[] = {
          {defs, fixtures::demo_start_x + 2, fixtures::demo_start_y, defs},
          {defs + 1, fixtures::demo_start_x + 1, fixtures::demo_start_y + 1, defs + 1}};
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

TEST(ShopReplay, TheMarketBoxOpensTheShopWhereTheGiftBuysAPotionAndCidIsHired) {
  fixtures::TempDir dir{"qnd_shop_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("shop.rpg"), shop_game()));
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("shop.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter},                                  // the title: a new game
                    {80, kRight},                                  // beside the shopkeeper
                    {110, kEnter}, {140, kEnter}, {170, kEnter},   // talk; the gift; the market box
                    {210, kEnter}, {250, kEnter}, {290, kEsc},     // Buy; a Potion; back
                    {320, kDown}, {330, kDown}, {350, kEnter},     // Hire
                    {390, kEnter}, {470, kEsc},                    // Cid joins; back
                    {500, kEsc},                                   // out of the shop
                    {540, kDown}, {570, kEnter}})                  // face the reporter; the report
          .bytes(),
      1, "-autosnap 5");
  const std::string values = line_starting(run.out, "money = ");
  ASSERT_FALSE(values.empty()) << run.out << read_file(dir.at("g_debug.txt"));
  EXPECT_NE(values.find("money = 0, potions = 1, swords = 0,"), std::string::npos)
      << "the gift of 10 paid for one Potion\n" << values;
  EXPECT_EQ(line_starting(run.out, "party: "), "party: Ann,Cid,,,") << "Cid hired once\n" << run.out;

  // On screen: the shop's entries in their order, the Potion's stock before
  // and after the purchase with its message, and Cid's.
  const std::vector<Picture> shots = run.frames();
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
