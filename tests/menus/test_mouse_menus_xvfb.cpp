// The mouse in the menus with a real pointer: the player runs in an Xvfb
// window, xdotool moves, clicks, drags and wheels, and the checkpoint
// screenshots show what happened. The game browser (shown at start-up, mouse
// always on) opens a folder on a click, scrolls a long listing by wheel and
// drag and plays a game on a click; the hire and buy screens (mouse menus
// set on in the game's settings) move their cursor and buy on clicks, pick
// the preview hero from a click on a hero's box without leaving, and leave
// on a right click over the panel; the sell screen scrolls on a drag and
// the wheel. Skipped when Xvfb or
// xdotool are missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "menus/support_shop_games.h"
#include "menus/support_xvfb_player.h"
#include "support/test_files.h"

namespace {

using test_support::find_text;
using test_support::TextAt;

std::vector<fixtures::Lump> mouse_shop_game() {
  std::vector<fixtures::Lump> lumps = demo_replay::wider_shop_game();
  for (fixtures::Lump& l : lumps)
    if (l.name == "general.reld") l.data = demo_replay::mouse_menus_settings("Mouse demo title");
  return lumps;
}

// The centre of a text's first character, where a click lands on its row.
int cx(const TextAt& t) { return t.x + 4; }
int cy(const TextAt& t) { return t.y + 4; }

// A row of the list at the left of the buy screen (the panel repeats names).
std::optional<TextAt> left_row(const RgbPicture& pic, const std::string& text) {
  for (const TextAt& t : find_text(pic, text))
    if (t.x < 150) return t;
  return std::nullopt;
}

TEST(MouseMenusXvfb, TheGameBrowserOpensAFolderScrollsALongOneAndPlaysAGame) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_mouse_browse"};
  std::filesystem::create_directories(dir.at("top/games"));
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    std::filesystem::create_directories(dir.at("top/many/f" + std::string(n.size() < 2 ? "0" : "") + n));
  }
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("top/games/mouse.rpg"), mouse_shop_game()));
  // Started in "top" with no game: the browser lists that folder.
  XvfbPlayer player(dir, "'" + dir.at("top") + "'");
  ASSERT_TRUE(player.ready()) << player.reports();

  const std::optional<TextAt> many = player.wait_for("many");
  ASSERT_TRUE(many) << "the browser lists the folder\n" << player.reports();
  player.click(cx(*many), cy(*many));
  const std::optional<TextAt> f05 = player.wait_for("f05");
  ASSERT_TRUE(f05) << "a click opens the folder";
  EXPECT_TRUE(find_text(player.seen(), "f30").empty()) << "a long listing: not all shown";

  // Two notches down scroll the rows up, four rows a notch.
  player.wheel(cx(*f05), cy(*f05), 5, 2);
  ASSERT_TRUE(player.wait_gone("f00")) << "the wheel scrolled the list";
  const std::optional<TextAt> f05_wheeled = player.wait_for("f05");
  ASSERT_TRUE(f05_wheeled);
  EXPECT_EQ(f05_wheeled->y, f05->y - 8 * 9);
  // A drag up by a little over six rows shows six later rows.
  const std::optional<TextAt> f10 = player.wait_for("f10");
  ASSERT_TRUE(f10);
  player.drag(cx(*f10), cy(*f10), cx(*f10), cy(*f10) - 6 * 9 - 2);
  ASSERT_TRUE(player.wait_gone("f05")) << "the drag scrolled the list";
  const std::optional<TextAt> f10_dragged = player.wait_for("f10");
  ASSERT_TRUE(f10_dragged);
  EXPECT_EQ(f10_dragged->y, f10->y - 6 * 9);
  EXPECT_TRUE(player.wait_for("f25")) << "later rows shown";

  // Back up, into the games folder, and a click on the game plays it.
  player.key("BackSpace");
  const std::optional<TextAt> games = player.wait_for("games");
  ASSERT_TRUE(games);
  player.click(cx(*games), cy(*games));
  const std::optional<TextAt> game = player.wait_for("QUENDARO Demo");
  ASSERT_TRUE(game) << "the game's title in the listing\n" << player.reports();
  player.click(cx(*game), cy(*game));
  player.watch(dir.at("top/games"));   // the game's checkpoints land beside it
  EXPECT_TRUE(player.wait_for("Mouse demo title")) << "the game started\n" << player.reports();
}

TEST(MouseMenusXvfb, TheShopScreensHireAndBuyOnClicksPickTheHeroAndLeaveOnARightClick) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_mouse_shop"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("shop.rpg"), mouse_shop_game()));
  XvfbPlayer player(dir, "'" + dir.at("shop.rpg") + "'");
  ASSERT_TRUE(player.ready()) << player.reports();

  // To the shop with the keys: a new game, a step right, the shopkeeper's
  // gift and the market box.
  ASSERT_TRUE(player.wait_for("Mouse demo title")) << player.reports();
  player.key("Return");
  XvfbPlayer::idle(2.5);   // the map fades in
  player.key("Right");
  XvfbPlayer::idle(1);
  player.key("Return");
  ASSERT_TRUE(player.wait_for("Take these 10 gold.")) << player.reports();
  player.key("Return");
  ASSERT_TRUE(player.wait_for("Welcome to the mar"));
  player.key("Return");
  ASSERT_TRUE(player.wait_for("Sell")) << "the shop menu";

  // Hire: the cursor starts on Cid, and a click on his row hires him; a
  // right click over the panel leaves.
  player.key("Down");
  player.key("Down");
  player.key("Return");
  std::optional<TextAt> cid;
  for (int tries = 0; tries < 50 && !cid; ++tries) {
    player.wait_for("Bo");
    cid = left_row(player.seen(), "Cid");
  }
  ASSERT_TRUE(cid) << "the hire list\n" << player.reports();
  player.click(cx(*cid), cy(*cid));
  ASSERT_TRUE(player.wait_for("Cid Joined!")) << "hired by a click";
  player.click(236, 90, 3);
  ASSERT_TRUE(player.wait_gone("You have $10")) << "left the hire screen";

  // Buy, from the shop menu's cursor on Hire.
  player.key("Up");
  player.key("Up");
  player.key("Return");
  ASSERT_TRUE(player.wait_for("Restores a little")) << "the buy screen on the Potion";
  const std::optional<TextAt> potion = left_row(player.seen(), "Potion");
  const std::optional<TextAt> sword = left_row(player.seen(), "Sword");
  ASSERT_TRUE(potion && sword);

  // A click on another row moves the cursor there and buys nothing.
  player.click(cx(*sword), cy(*sword));
  ASSERT_TRUE(player.wait_for("A plain blade")) << "the cursor on the Sword";
  EXPECT_FALSE(find_text(player.seen(), "You have $10").empty());
  // The Sword is compared with what the preview hero wears: Ann's Dagger. A
  // click on Cid's box previews it on him, who joins with a Dagger too, and
  // one on Ann's box goes back to her; the shop stays open through both.
  ASSERT_TRUE(player.wait_for("Vs equipped Dagger")) << "Ann, the first who can wear it";
  player.click(218, 150);
  XvfbPlayer::idle(1);
  ASSERT_TRUE(player.wait_for("Vs equipped Dagger")) << "Cid's Dagger\n" << player.reports();
  EXPECT_FALSE(find_text(player.seen(), "A plain blade").empty()) << "still in the buy screen";
  player.click(180, 150);
  ASSERT_TRUE(player.wait_for("Vs equipped Dagger")) << "back to Ann";

  // The Potion: a click moves the cursor, a click on the cursor's row buys.
  player.click(cx(*potion), cy(*potion));
  ASSERT_TRUE(player.wait_for("Restores a little"));
  player.click(cx(*potion), cy(*potion));
  ASSERT_TRUE(player.wait_for("Purchased Potion")) << "bought by a click\n" << player.reports();
  ASSERT_TRUE(player.wait_for("You have $0"));

  // A right click over the panel leaves to the shop menu.
  player.click(236, 90, 3);
  ASSERT_TRUE(player.wait_gone("You have $0")) << "left the buy screen";
  const std::optional<TextAt> sell = player.wait_for("Sell");
  ASSERT_TRUE(sell) << "back in the shop menu";

  // Sell: a drag up scrolls the inventory grid, the Potion leaves the view.
  player.click(cx(*sell), cy(*sell));
  const std::optional<TextAt> in_grid = player.wait_for("Potion");
  ASSERT_TRUE(in_grid) << "the sell screen lists the Potion\n" << player.reports();
  player.drag(100, 100, 100, 60);
  EXPECT_TRUE(player.wait_gone("Potion")) << "the drag scrolled the grid";
  // The drag moved the top 15 slots (3 a row for each 8 pixels); two notches
  // up move it back 18 slots, past the first row: the Potion shows again.
  player.wheel(100, 60, 4, 2);
  EXPECT_TRUE(player.wait_for("Potion")) << "the wheel scrolled back";
}

}  // namespace
