// The demo game as it ships, played with the mouse in a real window: a
// right click opens its main menu, which lists the menu of a real game, and
// a click there opens the item screen; a click on the market's keeper walks
// the party to it and talks to it, clicks take its boxes on to the shop, and
// a click on a ware buys it. Nothing in the game is changed for the test:
// its own settings turn the mouse on. Skipped when Xvfb or xdotool are
// missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "menus/support_xvfb_player.h"
#include "support/test_files.h"

namespace {

using test_support::find_text;
using test_support::TextAt;

// The centre of a text's first character, where a click lands on its row.
int cx(const TextAt& t) { return t.x + 4; }
int cy(const TextAt& t) { return t.y + 4; }

// The centre of a tile of map 0 on the screen while the camera stands at
// the map's top-left corner, as it does around the start.
int tile_cx(int x) { return x * 20 + 10; }
int tile_cy(int y) { return y * 20 + 10; }

TEST(DemoMouseXvfb, TheMainMenuOpensItemsOnAClickAndTheMarketSellsOnAClick) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_demo_mouse"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  XvfbPlayer player(dir, "'" + dir.at("demo.rpg") + "'");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);

  // A right click opens the main menu: the menu of a real game, each
  // special item once.
  player.click(160, 150, 3);
  const std::optional<TextAt> items = player.wait_for("Items");
  ASSERT_TRUE(items) << "the main menu\n" << player.reports();
  for (const char* caption : {"Spells", "Status", "Equip", "Order", "Map", "Save", "Load", "Volume", "Quit"})
    EXPECT_EQ(find_text(player.seen(), caption).size(), 1u) << caption;
  for (const char* caption : {"Team", "Margins", "Windowed", "Fullscreen", "Music", "Run"})
    EXPECT_TRUE(find_text(player.seen(), caption).empty()) << caption;

  // A click on Items opens the item screen.
  player.click(cx(*items), cy(*items));
  const std::optional<TextAt> done = player.wait_for("AUTOSORT");
  ASSERT_TRUE(done) << "the item screen\n" << player.reports();
  player.key("Escape");
  ASSERT_TRUE(player.wait_gone("AUTOSORT")) << player.reports();
  player.key("Escape");
  ASSERT_TRUE(player.wait_gone("Items")) << "the main menu closed\n" << player.reports();

  // A click on the market's keeper walks the party to it, eight steps
  // east, and talks to it there; clicks take its boxes on.
  player.click(tile_cx(fixtures::demo_merchant_x), tile_cy(fixtures::demo_merchant_y));
  ASSERT_TRUE(player.wait_for("Here, 20 gold")) << "the keeper's greeting\n" << player.reports();
  player.click(160, 100);
  ASSERT_TRUE(player.wait_for("Welcome to the mar")) << player.reports();
  player.click(160, 100);
  const std::optional<TextAt> buy = player.wait_for("Buy");
  ASSERT_TRUE(buy) << "the shop menu\n" << player.reports();

  // Buy: the cursor starts on the Potion, and a click on it buys one.
  player.click(cx(*buy), cy(*buy));
  ASSERT_TRUE(player.wait_for("Restores a little")) << "the buy screen\n" << player.reports();
  ASSERT_TRUE(player.wait_for("You have $20"));
  std::optional<TextAt> potion;
  for (const TextAt& t : find_text(player.seen(), "Potion"))
    if (t.x < 150) potion = t;   // the list's row, not the panel's line
  ASSERT_TRUE(potion) << player.reports();
  player.click(cx(*potion), cy(*potion));
  ASSERT_TRUE(player.wait_for("Purchased Potion")) << "bought by a click\n" << player.reports();
  EXPECT_TRUE(player.wait_for("You have $10"));
}

}  // namespace
