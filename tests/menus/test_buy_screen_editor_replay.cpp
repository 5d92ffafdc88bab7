// The buy screen's F8 in a replayed play of the demo game's shop: the slice
// editor opened there deletes the info panel with the hero row, and the
// screen goes on after it: the cursor moves, a Potion is bought and the
// party leaves, as the report traced afterwards shows.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/lumps.h"
#include "support/checkpoints.h"
#include "menus/support_demo_replay.h"
#include "menus/support_shop_games.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace {

using namespace demo_replay;

constexpr uint8_t kF8 = 66, kDelete = 83;

TEST(BuyScreenEditorReplay, DeletingTheInfoPanelInTheEditorLeavesTheScreenWorking) {
  fixtures::TempDir dir{"qnd_buy_editor"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("shop.rpg"), wider_shop_game()));
  // The editor's rows: "Exit Editor", the settings row, the screen's root,
  // its panel, the money box and its text, then the inner box that holds
  // the hero row and the info panel.
  constexpr int kInnerBoxRow = 6;
  test_support::KeyRecording keys;
  keys.presses({{20, kEnter}, {80, kRight},
                {110, kEnter}, {140, kEnter}, {170, kEnter},   // to the shop menu
                {210, kEnter},                                 // Buy: the cursor on the Potion
                {250, kF8}});
  const int t = keys.taps(270, kDown, kInnerBoxRow, 4);
  keys.presses({{t + 6, kDelete}, {t + 16, kUp}, {t + 22, kEnter},   // "Delete this Rectangle slice?" Yes
                {t + 40, kEsc},                                      // out of the editor
                {t + 70, kDown}, {t + 90, kUp},                      // the Sword and back
                {t + 110, kEnter},                                   // a Potion for the gift
                {t + 150, kEsc}, {t + 180, kEsc},                    // out of the shop
                {t + 220, kDown}, {t + 250, kEnter}});               // the report
  const test_support::PlayerRun run = play_until_reports(dir, dir.at("shop.rpg"), keys.bytes(), 1, "-autosnap 1");
  EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
  const std::string values = line_starting(run.out, "money = ");
  ASSERT_FALSE(values.empty()) << run.out << run.log << run.err;
  EXPECT_NE(values.find("money = 0, potions = 1,"), std::string::npos) << values;
  // The screen noticed its info panel was gone and drew without it.
  EXPECT_NE(run.log.find("buyst.info_sl null ptr"), std::string::npos) << run.log;
  bool asked = false;
  for (const std::string& file : run.checkpoints())
    asked = asked || !test_support::find_text(load_rgb(file), "Delete this Rectangle slice?").empty();
  EXPECT_TRUE(asked) << "the editor's question";
}

}  // namespace
