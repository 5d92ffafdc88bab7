// The shops in a replayed play of the demo game, read back through the
// demo's report script (traced with "-print"): a shopkeeper beside the start
// gives 10 gold and hands over to the market's box, which opens shop 0; the
// party buys a Potion with the 10 gold and hires Cid; an NPC below the start
// runs the report.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "menus/support_demo_replay.h"
#include "menus/support_shop_games.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace {

using namespace demo_replay;
using test_support::find_text;
using test_support::first_showing;
using test_support::TextAt;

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

// The left-hand list of a buy or hire screen: where a ware's row shows, and
// in which colour (the cursor's row is drawn in the selected colours).
std::optional<TextAt> list_row(const std::vector<TextAt>& at) {
  for (const TextAt& t : at)
    if (t.x < 150) return t;
  return std::nullopt;
}

TEST(ShopReplay, TheBuyAndHireScreensListTheirWaresWithTheCursorOnOne) {
  fixtures::TempDir dir{"qnd_shop_lists"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("shop.rpg"), wider_shop_game()));
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("shop.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter}, {80, kRight},
                    {110, kEnter}, {140, kEnter}, {170, kEnter},   // to the shop menu
                    {210, kEnter},                                 // Buy: the cursor on the Potion
                    {250, kDown},                                  // to the Sword
                    {290, kEsc},
                    {320, kDown}, {330, kDown}, {350, kEnter},     // Hire: the cursor on Cid
                    {390, kDown},                                  // to Bo
                    {430, kEsc}, {460, kEsc},
                    {500, kDown}, {530, kEnter}})
          .bytes(),
      1, "-autosnap 5");
  ASSERT_FALSE(line_starting(run.out, "money = ").empty()) << run.out << read_file(dir.at("g_debug.txt"));
  const std::vector<Picture> shots = run.frames();

  // Buy: both items listed down the left, the Potion first; the cursor's
  // row changes colour as the cursor moves, and the panel follows it.
  const int buy = first_showing(shots, "Restores a little");
  ASSERT_GE(buy, 0) << "the buy screen on the Potion";
  const std::optional<TextAt> potion = list_row(find_text(shots[size_t(buy)], "Potion"));
  const std::optional<TextAt> sword = list_row(find_text(shots[size_t(buy)], "Sword"));
  ASSERT_TRUE(potion && sword) << "both wares in the list";
  EXPECT_EQ(potion->x, sword->x);
  EXPECT_GT(sword->y, potion->y) << "the Sword's row below the Potion's";
  const int on_sword = first_showing(shots, "A plain blade", buy);
  ASSERT_GT(on_sword, buy) << "the cursor moved to the Sword";
  const std::optional<TextAt> potion_after = list_row(find_text(shots[size_t(on_sword)], "Potion"));
  const std::optional<TextAt> sword_after = list_row(find_text(shots[size_t(on_sword)], "Sword"));
  ASSERT_TRUE(potion_after && sword_after);
  EXPECT_NE(potion_after->colour, potion->colour) << "the Potion's row lost the cursor";
  EXPECT_NE(sword_after->colour, sword->colour) << "the Sword's row has it";

  // Hire: Cid and Bo listed, the cursor moving from Cid to Bo.
  int hire = -1;
  for (size_t i = size_t(on_sword); i < shots.size() && hire < 0; ++i)
    if (list_row(find_text(shots[i], "Cid")) && list_row(find_text(shots[i], "Bo"))) hire = int(i);
  ASSERT_GT(hire, on_sword) << "the hire screen";
  const std::optional<TextAt> cid = list_row(find_text(shots[size_t(hire)], "Cid"));
  const std::optional<TextAt> bo = list_row(find_text(shots[size_t(hire)], "Bo"));
  EXPECT_GT(bo->y, cid->y);
  int on_bo = -1;
  for (size_t i = size_t(hire); i < shots.size() && on_bo < 0; ++i) {
    const std::optional<TextAt> b = list_row(find_text(shots[i], "Bo"));
    if (b && b->colour != bo->colour) on_bo = int(i);
  }
  ASSERT_GT(on_bo, hire) << "the cursor moved to Bo";
  EXPECT_TRUE(find_text(shots[size_t(hire)], "$20").empty()) << "Cid joins for nothing: no price line";
  EXPECT_FALSE(find_text(shots[size_t(on_bo)], "$20").empty()) << "Bo's price line";
}

// The shop's "Equip Who?" picker with Ann and the hired Cid: the hero under
// the cursor walks on the spot, the other stands.
TEST(ShopReplay, TheHeroPickerWalksTheCursorsHero) {
  fixtures::TempDir dir{"qnd_shop_picker"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("shop.rpg"), shop_game()));
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("shop.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter}, {80, kRight},
                    {110, kEnter}, {140, kEnter}, {170, kEnter},   // to the shop menu
                    {210, kDown}, {220, kDown}, {240, kEnter},     // Hire
                    {280, kEnter}, {360, kEsc},                    // Cid joins; back
                    {390, kDown}, {400, kDown}, {420, kEnter},     // Equip: who?
                    {520, kEsc}, {550, kEsc},                      // no one; out of the shop
                    {590, kDown}, {620, kEnter}})
          .bytes(),
      1, "-autosnap 2");
  ASSERT_EQ(line_starting(run.out, "party: "), "party: Ann,Cid,,,") << run.out;
  const std::vector<Picture> shots = run.frames();
  std::vector<size_t> asking;
  for (size_t i = 0; i < shots.size(); ++i)
    if (!find_text(shots[i], "Equip Who?").empty()) asking.push_back(i);
  ASSERT_GE(asking.size(), 10u) << "the picker stayed up";
  // The cells: 20 wide at x 100 + 30 * slot, around y 100.
  auto cell = [](const Picture& p, int slot) {
    std::vector<uint8_t> px;
    for (int y = 80; y < 125; ++y)
      for (int x = 100 + 30 * slot; x < 120 + 30 * slot; ++x) px.push_back(p.at(x, y));
    return px;
  };
  int cursor_changes = 0, other_changes = 0;
  for (size_t k = 1; k < asking.size(); ++k) {
    cursor_changes += cell(shots[asking[k]], 0) != cell(shots[asking[k - 1]], 0);
    other_changes += cell(shots[asking[k]], 1) != cell(shots[asking[k - 1]], 1);
  }
  EXPECT_GT(cursor_changes, 0) << "Ann, under the cursor, walks";
  EXPECT_EQ(other_changes, 0) << "Cid stands";
}

}  // namespace
