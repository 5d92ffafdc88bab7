// The main menu's party screens in a replayed play of the demo game, read
// back through the demo's report script: a setup NPC wounds Ann or hands
// over a Sword, the menu's Spells or Equip screen is used and the reporter
// traces the party.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "menus/support_demo_replay.h"
#include "support/test_files.h"

namespace {

using namespace demo_replay;
using namespace fixtures::qs;

std::string snaps() { return std::getenv("QND_MENU_SNAPS") ? "-autosnap 5" : ""; }

TEST(PartyMenuReplay, HealFromTheSpellsScreenCuresAnnForFiveMP) {
  fixtures::TempDir dir{"qnd_party_menu_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(
      dir.at("menu.rpg"),
      demo_with_npcs(0, {cmd(83, {n(0), n(0), n(5), n(0)})})));   // Ann at 5 HP
  const std::string out = play_until_reports(
      dir, dir.at("menu.rpg"),
      presses({{20, kEnter},                                   // the title: a new game
               {80, kRight}, {110, kUp}, {130, kEnter},        // the setup NPC
               {170, kDown}, {190, kEnter},                    // report 1
               {230, kEsc}, {250, kDown}, {270, kEnter},      // the menu: Spells
               {300, kEnter}, {330, kEnter}, {360, kEnter},   // Magic, Heal, on Ann
               {400, kEsc}, {430, kEsc}, {460, kEsc}, {490, kEsc},
               {530, kEnter}}),                               // report 2
      2, snaps());
  const std::vector<std::string> reports = lines_starting(out, "money = ");
  ASSERT_EQ(reports.size(), 2u) << out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(report_value(reports[0], "hp"), 5) << reports[0];
  EXPECT_EQ(report_value(reports[0], "mp"), 10) << reports[0];
  EXPECT_EQ(report_value(reports[1], "hp"), 15) << "Heal cures 10\n" << reports[1];
  EXPECT_EQ(report_value(reports[1], "mp"), 5) << "for 5 MP\n" << reports[1];
}


// Ann wears no weapon at first; the Sword from the equip screen adds its 5
// ATK and leaves the inventory.
TEST(PartyMenuReplay, TheSwordEquippedFromTheMenuAddsFiveAttack) {
  fixtures::TempDir dir{"qnd_equip_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("equip.rpg"), demo_with_npcs(0, {cmd(17, {n(1), n(1)})})));
  const std::string out = play_until_reports(
      dir, dir.at("equip.rpg"),
      presses({{20, kEnter},
               {80, kRight}, {110, kUp}, {130, kEnter},        // the setup NPC: a Sword
               {170, kDown},                                   // face the reporter
               {200, kEsc}, {220, kDown}, {230, kDown}, {240, kDown}, {260, kEnter},   // Equip
               {290, kEnter}, {320, kEnter},                   // the weapon slot, the Sword
               {350, kEsc}, {380, kEsc},                       // the screen, the menu
               {450, kEnter}}),                                // the report
      1, snaps());
  const std::vector<std::string> reports = lines_starting(out, "money = ");
  ASSERT_EQ(reports.size(), 1u) << out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(report_value(reports[0], "atk"), 17) << "12 and the Sword's 5\n" << reports[0];
  EXPECT_EQ(report_value(reports[0], "swords"), 0) << "worn, not carried\n" << reports[0];
}

// The status screen's choice turns to its second page and, back on the
// first, opens the naming screen (the demo's heroes may be renamed there):
// "Ann" rubbed out and "Bob" typed sticks.
TEST(PartyMenuReplay, ARenameFromTheStatusScreenSticks) {
  fixtures::TempDir dir{"qnd_rename_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("name.rpg"), demo_with_npcs(0, {})));
  std::vector<std::pair<int, uint8_t>> keys = {
      {20, kEnter}, {80, kRight}, {110, kDown},                       // face the reporter
      {140, kEsc}, {160, kDown}, {170, kDown}, {190, kEnter},        // Status
      {220, kEnter}, {250, kEnter},                                   // page 2, the naming screen
      {280, kBackspace}, {290, kBackspace}, {300, kBackspace}};
  std::vector<fixtures::RecordedTick> ticks;
  for (const auto& [t, key] : keys) {
    ticks.push_back({t, 17, {{key, 7}}, ""});
    ticks.push_back({t + 1, 17, {{key, 1}}, ""});
    ticks.push_back({t + 2, 17, {{key, 0}}, ""});
  }
  ticks.push_back({320, 17, {}, "Bob"});
  for (const auto& [t, key] : std::vector<std::pair<int, uint8_t>>{
           {350, kEnter}, {390, kEsc}, {420, kEsc}, {460, kEnter}}) {   // done, status, menu, report
    ticks.push_back({t, 17, {{key, 7}}, ""});
    ticks.push_back({t + 1, 17, {{key, 1}}, ""});
    ticks.push_back({t + 2, 17, {{key, 0}}, ""});
  }
  const std::string out = play_until_reports(dir, dir.at("name.rpg"), fixtures::input_recording_bytes(ticks), 1,
                                             snaps());
  const std::vector<std::string> party = lines_starting(out, "party: ");
  ASSERT_EQ(party.size(), 1u) << out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(party[0], "party: Bob,,,,");
}

}  // namespace
