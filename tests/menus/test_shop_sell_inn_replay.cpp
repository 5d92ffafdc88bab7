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
#include "support/test_files.h"

namespace {

using namespace demo_replay;
using namespace fixtures::qs;

std::string snaps() { return std::getenv("QND_MENU_SNAPS") ? "-autosnap 5" : ""; }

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
  const std::string out = play_until_reports(
      dir, dir.at("sell.rpg"),
      presses({{20, kEnter},                                   // the title: a new game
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
               {600, kDown}, {620, kEnter}}),                  // report 2
      2, snaps());
  const std::vector<std::string> reports = lines_starting(out, "money = ");
  ASSERT_EQ(reports.size(), 2u) << out << read_file(dir.at("g_debug.txt"));
  const struct { const char* name; int before, after; } values[] = {
      {"money", 0, 15}, {"swords", 1, 0}, {"heirlooms", 1, 1}, {"hp", 5, 20}};
  for (const auto& v : values) {
    EXPECT_EQ(report_value(reports[0], v.name), v.before) << v.name << "\n" << reports[0];
    EXPECT_EQ(report_value(reports[1], v.name), v.after) << v.name << "\n" << reports[1];
  }
}

// With 5 gold the inn's Pay changes nothing and the inn stays open: a
// second Esc leaves it and a third the market before the report.
TEST(ShopSellInnReplay, WithTooLittleGoldPayLeavesTheInnOpen) {
  fixtures::TempDir dir{"qnd_inn_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(
      dir.at("inn.rpg"), demo_with_npcs(fixtures::demo_market_box, {cmd(83, {n(0), n(0), n(5), n(0)}),
                                                                    cmd(20, {n(5)})})));   // 5 gold
  const std::string out = play_until_reports(
      dir, dir.at("inn.rpg"),
      presses({{20, kEnter},
               {80, kRight}, {110, kUp}, {130, kEnter},        // the setup NPC
               {170, kRight}, {190, kEnter}, {220, kEnter},    // the market
               {250, kDown}, {270, kDown}, {290, kDown},       // the Inn
               {310, kEnter}, {340, kEnter},                   // Pay
               {370, kEsc}, {400, kEsc},                       // the inn, the market
               {430, kDown}, {450, kEnter}}),                  // the report
      1, snaps());
  const std::vector<std::string> reports = lines_starting(out, "money = ");
  ASSERT_EQ(reports.size(), 1u) << out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(report_value(reports[0], "money"), 5) << reports[0];
  EXPECT_EQ(report_value(reports[0], "hp"), 5) << reports[0];
}

}  // namespace
