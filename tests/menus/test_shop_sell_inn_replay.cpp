// Selling and the inn in a replayed play of the demo game, read back through
// the demo's report script: a setup NPC wounds Ann and hands over gold, a
// Sword and the Heirloom; the shopkeeper's box opens the market.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "menus/support_demo_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace {

using namespace demo_replay;
using namespace fixtures::qs;
using test_support::first_showing;

std::string snaps() { return "-autosnap 5"; }

// The Sword (not listed by the shop) sells for half its price of 50, the
// Heirloom cannot be sold; the inn at 10 takes 10 of the 25 gold, heals Ann
// and closes (one Esc then leaves the market).
TEST(ShopSellInnReplay, TheSwordSellsForHalfTheHeirloomNotAndThePaidInnHeals) {
  fixtures::TempDir dir{"qnd_sell_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(
      dir.at("sell.rpg"),
      demo_with_npcs(fixtures::demo_market_box, {cmd(83, {n(0), n(0), n(5), n(0)}),   // Ann at 5 HP
                                                 cmd(17, {n(1), n(1)}),                  // a Sword
                                                 cmd(17, {n(4), n(1)})})));              // the Heirloom
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("sell.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter},                                   // the title: a new game
                    {80, kRight}, {110, kUp}, {130, kEnter},        // the setup NPC
                    {170, kDown}, {190, kEnter},                    // report 1
                    {220, kRight}, {240, kEnter}, {270, kEnter},    // the market
                    {300, kDown}, {320, kEnter},                    // Sell
                    {350, kEnter},                                  // the Sword
                    {380, kRight}, {400, kEnter},                   // the Heirloom
                    {430, kEsc},                                    // back
                    {460, kDown}, {480, kDown}, {500, kEnter},      // the Inn
                    {530, kEnter},                                  // Pay
                    {570, kEsc},                                    // out of the market
                    {600, kDown}, {620, kEnter}})                   // report 2
          .bytes(),
      2, snaps());
  const std::vector<std::string> reports = lines_starting(run.out, "money = ");
  ASSERT_EQ(reports.size(), 2u) << run.out << read_file(dir.at("g_debug.txt"));
  const struct { const char* name; int before, after; } values[] = {
      {"money", 0, 15}, {"swords", 1, 0}, {"heirlooms", 1, 1}, {"hp", 5, 20}};
  for (const auto& v : values) {
    EXPECT_EQ(report_value(reports[0], v.name), v.before) << v.name << "\n" << reports[0];
    EXPECT_EQ(report_value(reports[1], v.name), v.after) << v.name << "\n" << reports[1];
  }
  // The sell screen's info line under the cursor: the Sword's price, then
  // the Heirloom's refusal.
  const std::vector<Picture> shots = run.frames();
  const int worth = first_showing(shots, "Worth $25");
  ASSERT_GE(worth, 0) << "the Sword's price";
  EXPECT_GT(first_showing(shots, "CANNOT SELL", worth), worth);
  // The grid's scrollbar runs down the box's right edge (x 306-309 of the
  // box at x 8, 304 wide): its thumb, at the top, in the box's edge colour
  // over a track of its own; nothing of it at the left.
  const Picture& grid = shots[size_t(worth)];
  const uint8_t edge = grid.at(160, 5), inside = grid.at(160, 150);
  EXPECT_EQ(grid.at(307, 15), edge) << "the thumb";
  EXPECT_NE(grid.at(307, 150), inside) << "the track";
  EXPECT_EQ(grid.at(11, 150), inside) << "no scrollbar at the left";
}

// With 5 gold the inn's Pay changes nothing and the inn stays open: a
// second Esc leaves it and a third the market before the report.
TEST(ShopSellInnReplay, WithTooLittleGoldPayLeavesTheInnOpen) {
  fixtures::TempDir dir{"qnd_inn_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(
      dir.at("inn.rpg"), demo_with_npcs(fixtures::demo_market_box, {cmd(83, {n(0), n(0), n(5), n(0)}),
                                                                    cmd(20, {n(5)})})));   // 5 gold
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("inn.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter},
                    {80, kRight}, {110, kUp}, {130, kEnter},        // the setup NPC
                    {170, kRight}, {190, kEnter}, {220, kEnter},    // the market
                    {250, kDown}, {270, kDown}, {290, kDown},       // the Inn
                    {310, kEnter}, {340, kEnter},                   // Pay
                    {370, kEsc}, {400, kEsc},                       // the inn, the market
                    {430, kDown}, {450, kEnter}})                   // the report
          .bytes(),
      1, snaps());
  const std::vector<std::string> reports = lines_starting(run.out, "money = ");
  ASSERT_EQ(reports.size(), 1u) << run.out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(report_value(reports[0], "money"), 5) << reports[0];
  EXPECT_EQ(report_value(reports[0], "hp"), 5) << reports[0];
}

// The inn box opens the inn-only shop, which goes straight to the inn: Pay
// takes 10 of the 25 gold and heals Ann, and the party is back on the map
// (no shop menu in between) for the report.
TEST(ShopSellInnReplay, TheInnOnlyShopGoesToTheInnAndBack) {
  fixtures::TempDir dir{"qnd_inn_only_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(
      dir.at("inn1.rpg"), demo_with_npcs(fixtures::demo_inn_box, {cmd(83, {n(0), n(0), n(5), n(0)}),
                                                                  cmd(20, {n(25)})})));   // 25 gold
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("inn1.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter},
                    {80, kRight}, {110, kUp}, {130, kEnter},        // the setup NPC
                    {170, kRight}, {190, kEnter}, {220, kEnter},    // the inn box
                    {260, kEnter},                                  // Pay
                    {330, kDown}, {350, kEnter}})                   // the report
          .bytes(),
      1, snaps());
  const std::vector<std::string> reports = lines_starting(run.out, "money = ");
  ASSERT_EQ(reports.size(), 1u) << run.out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(report_value(reports[0], "money"), 15) << reports[0];
  EXPECT_EQ(report_value(reports[0], "hp"), 20) << reports[0];
  const std::vector<Picture> shots = run.frames();
  const int inn = first_showing(shots, "THE INN COSTS $10");
  ASSERT_GE(inn, 0) << "the inn";
  EXPECT_GE(first_showing(shots, "You have $25"), inn);
  EXPECT_EQ(first_showing(shots, "Exit"), -1) << "no shop menu";
  EXPECT_TRUE(test_support::find_text(shots.back(), "THE INN COSTS $10").empty()) << "back on the map";
}

}  // namespace
