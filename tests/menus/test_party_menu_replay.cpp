// The party screens in a replayed play of the demo game, read back through
// the demo's report script and the run's screenshots: a setup NPC wounds Ann
// or hands over Potions or a Sword, the menu's Items, Spells, Equip or
// Status screen is used and the reporter traces the party; a setup script
// opens the naming and spells screens itself.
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
using test_support::find_text;
using test_support::first_showing;

std::string snaps() { return "-autosnap 5"; }

TEST(PartyMenuReplay, HealFromTheSpellsScreenCuresAnnForFiveMP) {
  fixtures::TempDir dir{"qnd_party_menu_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(
      dir.at("menu.rpg"),
      demo_with_npcs(0, {cmd(83, {n(0), n(0), n(5), n(0)})})));   // Ann at 5 HP
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("menu.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter},                                   // the title: a new game
                    {80, kRight}, {110, kUp}, {130, kEnter},        // the setup NPC
                    {170, kDown}, {190, kEnter},                    // report 1
                    {230, kEsc}, {250, kDown}, {270, kEnter},      // the menu: Spells
                    {300, kEnter}, {330, kEnter}, {360, kEnter},   // Magic, Heal, on Ann
                    {400, kEsc}, {430, kEsc}, {460, kEsc}, {490, kEsc},
                    {530, kEnter}})                                // report 2
          .bytes(),
      2, snaps());
  const std::vector<std::string> reports = lines_starting(run.out, "money = ");
  ASSERT_EQ(reports.size(), 2u) << run.out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(report_value(reports[0], "hp"), 5) << reports[0];
  EXPECT_EQ(report_value(reports[0], "mp"), 10) << reports[0];
  EXPECT_EQ(report_value(reports[1], "hp"), 15) << "Heal cures 10\n" << reports[1];
  EXPECT_EQ(report_value(reports[1], "mp"), 5) << "for 5 MP\n" << reports[1];
}

// The setup NPC runs setup, then the Items screen's Potions are used on Ann
// once, and the picker, the screen and the menu are left; a report comes
// before and after.
test_support::PlayerRun potion_on_ann(const fixtures::TempDir& dir, std::vector<fixtures::ScriptNode> setup) {
  EXPECT_TRUE(fixtures::write_lumped_file(dir.at("item.rpg"), demo_with_npcs(0, std::move(setup))));
  return play_until_reports(
      dir, dir.at("item.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter},
                    {80, kRight}, {110, kUp}, {130, kEnter},        // the setup NPC
                    {170, kDown}, {190, kEnter},                    // report 1
                    {230, kEsc}, {260, kEnter},                     // the menu: Items
                    {290, kDown},                                   // from the buttons to the Potions
                    {320, kEnter}, {350, kEnter},                   // hold them; use them
                    {380, kEnter},                                  // on Ann
                    {440, kEsc}, {470, kEsc}, {500, kEsc},          // the picker, the screen, the menu
                    {540, kEnter}})                                 // report 2
          .bytes(),
      2, snaps());
}

// Two Potions used from the Items screen: on Ann at 5/20 one Potion cures
// 10, and the party picker opens again at once (showing her 15/20) for the
// other; Esc leaves it unused.
TEST(PartyMenuReplay, APotionFromTheItemsScreenCuresAnnAndThePickerReopens) {
  fixtures::TempDir dir{"qnd_item_menu_replay"};
  const test_support::PlayerRun run =
      potion_on_ann(dir, {cmd(83, {n(0), n(0), n(5), n(0)}), cmd(17, {n(0), n(2)})});   // 5 HP, 2 Potions
  const std::vector<std::string> reports = lines_starting(run.out, "money = ");
  ASSERT_EQ(reports.size(), 2u) << run.out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(report_value(reports[0], "hp"), 5) << reports[0];
  EXPECT_EQ(report_value(reports[0], "potions"), 2) << reports[0];
  EXPECT_EQ(report_value(reports[1], "hp"), 15) << "a Potion cures 10\n" << reports[1];
  EXPECT_EQ(report_value(reports[1], "potions"), 1) << "one used, one left\n" << reports[1];
  // The picker shows Ann's HP: 5/20 before the use, then, opened again by
  // itself, 15/20.
  const std::vector<Picture> shots = run.frames();
  const int before = first_showing(shots, "5/20 HP");
  ASSERT_GE(before, 0) << "the picker before the use";
  EXPECT_GT(first_showing(shots, "15/20 HP", before), before) << "the picker reopened after the use";
}

// The demo refuses a cure on a hero who is already whole: a Potion used on
// Ann at full HP stays in the bag, and the picker stays open for another.
TEST(PartyMenuReplay, APotionOnAWholeHeroIsKeptInTheDemo) {
  fixtures::TempDir dir{"qnd_item_whole_replay"};
  const test_support::PlayerRun run = potion_on_ann(dir, {cmd(17, {n(0), n(2)})});   // 2 Potions
  const std::vector<std::string> reports = lines_starting(run.out, "money = ");
  ASSERT_EQ(reports.size(), 2u) << run.out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(report_value(reports[0], "potions"), 2) << reports[0];
  EXPECT_EQ(report_value(reports[1], "potions"), 2) << "nothing wasted\n" << reports[1];
  EXPECT_EQ(report_value(reports[1], "hp"), report_value(reports[0], "hp")) << reports[1];
}

// Ann starts with her default weapon, the Dagger (no bonuses); the Sword
// from the equip screen previews "+5" beside the unequip row that would
// give her the Dagger back, adds its 5 ATK and leaves the inventory.
TEST(PartyMenuReplay, TheSwordEquippedFromTheMenuAddsFiveAttack) {
  fixtures::TempDir dir{"qnd_equip_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("equip.rpg"), demo_with_npcs(0, {cmd(17, {n(1), n(1)})})));
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("equip.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter},
                    {80, kRight}, {110, kUp}, {130, kEnter},        // the setup NPC: a Sword
                    {170, kDown},                                   // face the reporter
                    {200, kEsc}, {220, kDown}, {230, kDown}, {240, kDown}, {260, kEnter},   // Equip
                    {290, kEnter}, {320, kEnter},                   // the weapon slot, the Sword
                    {350, kEsc}, {380, kEsc},                       // the screen, the menu
                    {450, kEnter}})                                 // the report
          .bytes(),
      1, snaps());
  const std::vector<std::string> reports = lines_starting(run.out, "money = ");
  ASSERT_EQ(reports.size(), 1u) << run.out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(report_value(reports[0], "atk"), 17) << "12 and the Sword's 5\n" << reports[0];
  EXPECT_EQ(report_value(reports[0], "swords"), 0) << "worn, not carried\n" << reports[0];
  EXPECT_EQ(report_value(reports[0], "daggers"), 0) << "a default weapon is never carried\n" << reports[0];
  const std::vector<Picture> shots = run.frames();
  const int preview = first_showing(shots, "+5");
  ASSERT_GE(preview, 0) << "the Sword's preview";
  EXPECT_FALSE(find_text(shots[size_t(preview)], "Dagger").empty()) << "the unequip row";
  EXPECT_FALSE(find_text(shots[size_t(preview)], "Sword").empty()) << "the Sword's row";
}

// The status screen (showing "Ann") turns to its second page and, back on
// the first, opens the naming screen (the demo's heroes may be renamed
// there), where "Ann" is rubbed out. "Bob" typed and Enter sticks; Enter on
// the empty name is refused, so the screen stays open and Esc brings "Ann"
// back (and, being down on the return, leaves the status screen too).
TEST(PartyMenuReplay, ARenameFromTheStatusScreenSticksAnEmptyOneDoesNot) {
  const struct { const char* what; const char* typed; std::vector<uint8_t> then; const char* party; } cases[] = {
      {"Bob", "Bob", {kEnter, kEsc, kEsc}, "party: Bob,,,,"},   // done, the status screen, the menu
      {"empty", "", {kEnter, kEsc, kEsc}, "party: Ann,,,,"},    // refused, cancelled, the menu
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::TempDir dir{"qnd_rename_replay"};
    ASSERT_TRUE(fixtures::write_lumped_file(dir.at("name.rpg"), demo_with_npcs(0, {})));
    test_support::KeyRecording keys;
    keys.presses({{20, kEnter}, {80, kRight}, {110, kDown},                  // face the reporter
                  {140, kEsc}, {160, kDown}, {170, kDown}, {190, kEnter},   // Status
                  {220, kEnter}, {250, kEnter},                              // page 2, the naming screen
                  {280, kBackspace}, {290, kBackspace}, {300, kBackspace}})
        .text(320, c.typed);
    int t = 350;
    for (uint8_t key : c.then) keys.press(t, key), t += 35;
    keys.press(t + 10, kEnter);   // the report
    const test_support::PlayerRun run = play_until_reports(dir, dir.at("name.rpg"), keys.bytes(), 1, snaps());
    const std::vector<std::string> party = lines_starting(run.out, "party: ");
    ASSERT_EQ(party.size(), 1u) << run.out << read_file(dir.at("g_debug.txt"));
    EXPECT_EQ(party[0], c.party);
    const std::vector<Picture> shots = run.frames();
    const int status = first_showing(shots, "Ann");
    ASSERT_GE(status, 0) << "the status screen";
    EXPECT_GT(first_showing(shots, "Name the Hero", status), status);
  }
}

// The naming screen opened by a script while the use key that talked to
// the NPC is still held: the key's repeats do not confirm the old name, so
// "Zed", typed after it is let go, and Enter rename Ann (the script then
// runs the report). The screen shows and hides the virtual keyboard, and the
// log says so.
TEST(PartyMenuReplay, AUseKeyHeldIntoTheNamingScreenDoesNotConfirmTheOldName) {
  fixtures::TempDir dir{"qnd_rename_held"};
  ASSERT_TRUE(fixtures::write_lumped_file(
      dir.at("name.rpg"), demo_with_npcs(0, {cmd(146, {n(0)}), call(fixtures::demo_report_script)})));
  test_support::KeyRecording keys;
  keys.presses({{20, kEnter}, {80, kRight}, {110, kUp}})   // facing the setup NPC
      .hold(140, 240, kEnter)                             // the script opens the naming screen; Enter repeats
      .presses({{260, kBackspace}, {270, kBackspace}, {280, kBackspace}})
      .text(300, "Zed")
      .press(330, kEnter);
  const test_support::PlayerRun run = play_until_reports(dir, dir.at("name.rpg"), keys.bytes(), 1, snaps());
  const std::vector<std::string> party = lines_starting(run.out, "party: ");
  ASSERT_GE(party.size(), 1u) << run.out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(party[0], "party: Zed,,,,");
  const std::vector<Picture> shots = run.frames();
  const int naming = first_showing(shots, "Name the Hero");
  ASSERT_GE(naming, 0);
  // Enter is held for 100 ticks: the screen is still open well after its
  // repeats began (a shot every 5 ticks), and still shows the old name.
  ASSERT_GT(shots.size(), size_t(naming + 12));
  EXPECT_FALSE(find_text(shots[size_t(naming + 12)], "Name the Hero").empty()) << "not confirmed by repeats";
  EXPECT_FALSE(find_text(shots[size_t(naming + 12)], "Ann").empty());
  const std::string log = read_file(dir.at("g_debug.txt"));
  const size_t shown = log.find("show_virtual_keyboard"), hidden = log.find("hide_virtual_keyboard");
  ASSERT_NE(shown, std::string::npos) << log;
  ASSERT_NE(hidden, std::string::npos) << log;
  EXPECT_LT(shown, hidden);
}

// The naming screen opened by the setup NPC's script: the Enter that
// confirms "Zed" is used up by the screen, so the party, still facing the
// NPC, does not talk to it again in the same tick (its script would open
// the naming screen once more). The reporter, faced next, reports the name.
TEST(PartyMenuReplay, TheEnterThatConfirmsAScriptsNamingScreenDoesNotTalkToTheNPCAgain) {
  fixtures::TempDir dir{"qnd_rename_once"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("name.rpg"), demo_with_npcs(0, {cmd(146, {n(0)})})));
  test_support::KeyRecording keys;
  keys.presses({{20, kEnter}, {80, kRight}, {110, kUp}, {140, kEnter},          // the setup NPC
                {170, kBackspace}, {180, kBackspace}, {190, kBackspace}})
      .text(210, "Zed")
      .presses({{240, kEnter},                                                  // confirmed
                {300, kDown}, {330, kEnter}});                                  // the reporter
  const test_support::PlayerRun run = play_until_reports(dir, dir.at("name.rpg"), keys.bytes(), 1, snaps());
  const std::vector<std::string> party = lines_starting(run.out, "party: ");
  ASSERT_EQ(party.size(), 1u) << run.out << run.reports();
  EXPECT_EQ(party[0], "party: Zed,,,,");
  const std::vector<Picture> shots = run.frames();
  const int naming = first_showing(shots, "Name the Hero");
  ASSERT_GE(naming, 0) << "the naming screen";
  int closed = naming;
  while (closed < int(shots.size()) && !find_text(shots[size_t(closed)], "Name the Hero").empty()) ++closed;
  ASSERT_LT(closed, int(shots.size())) << "the naming screen closed";
  EXPECT_EQ(first_showing(shots, "Name the Hero", closed), -1) << "and did not open again";
}

// A party that is down when the spells screen closes is found so by the main
// loop: the game is over and the title comes back. (A script put Ann, the
// only hero, at 0 HP, which asks for no such check by itself; the demo's
// death script is taken out, so that the game over ends the game.)
TEST(PartyMenuReplay, LeavingTheSpellsScreenWithThePartyDownEndsTheGame) {
  fixtures::TempDir dir{"qnd_spells_down"};
  std::vector<fixtures::Lump> lumps = demo_with_npcs(0, {cmd(83, {n(0), n(0), n(0), n(0)}), cmd(152, {n(0)})});
  fixtures::set_demo_gen_words(lumps, {{42, 0}});
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("down.rpg"), lumps));
  const test_support::PlayerRun run(
      dir, {.game = dir.at("down.rpg"),
            .keys = test_support::KeyRecording()
                        .presses({{20, kEnter}, {80, kRight}, {110, kUp}, {140, kEnter},   // the setup NPC
                                  {200, kEsc}})                                          // out of the spells
                        .mark(400)
                        .bytes(),
            .autosnap = 5,
            .user_folders = true,
            .until_checkpoints = 80});
  const std::vector<Picture> shots = run.frames();
  const int spells = first_showing(shots, "Magic");
  ASSERT_GE(spells, 0) << "the spells screen\n" << run.reports();
  EXPECT_GT(first_showing(shots, "press a key", spells), spells) << "back at the title\n" << run.reports();
}

}  // namespace
