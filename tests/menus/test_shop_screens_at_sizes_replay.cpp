// The shop screens in replayed plays of the demo game at 320x200 and at
// 640x400, read from the checkpoints: what each screen leaves showing of the
// picture under the shop, and what the screen shows after a purchase or a
// hire. The market sells one Potion and hires Bo (any number) and Cid (one).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures/battle_lumps.h"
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

struct Size {
  int w, h;
  // Where the centred 320x200 view's (0, 0) lies on the screen.
  int ox() const { return (w - 320) / 2; }
  int oy() const { return (h - 200) / 2; }
  // The buy screen's panel, 168 wide against the right edge.
  int panel_x() const { return w - 168; }
};

std::string size_name(const testing::TestParamInfo<Size>& info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

// Text drawn at (x, y) in the edged font shows its glyphs from (x + 1, y + 1).
constexpr int kEdge = 1;

// The shop game at size; inventory, when not 0, is the last usable
// inventory slot.
std::vector<fixtures::Lump> market(Size size, int16_t inventory = 0) {
  std::vector<fixtures::Lump> lumps = at_resolution(
      with_market_wares(shop_game(),
                        {{.name = "Potion", .type = 0, .id = 0, .stock = 1, .price = 10},
                         {.name = "Bo", .type = 1, .id = 1, .stock = -1, .price = 0, .level_or_sell_type = -1},
                         {.name = "Cid", .type = 1, .id = 2, .stock = 1, .price = 0, .level_or_sell_type = -1}}),
      size.w, size.h);
  if (inventory) fixtures::set_demo_gen_words(lumps, {{85, inventory}});
  return lumps;
}

// Where text shows as a row of the buy screen's list: left of the panel and
// above the message box at the bottom.
std::optional<TextAt> list_row(const Picture& pic, const std::string& text, Size size) {
  for (const TextAt& t : find_text(pic, text))
    if (t.x < size.panel_x() && t.y < size.h - 30) return t;
  return std::nullopt;
}

// How many pixels of the rectangle differ between two pictures.
int changed(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

class ShopScreensAtSizes : public testing::TestWithParam<Size> {};

// Buying the one Potion: the screen shows the message over "The shop is
// empty" and the money left, then closes by itself. Hiring Cid, of whom
// there is one, takes him off the list; hiring Bo leaves Bo on it. The sell
// screen then shows the money at the top right, over its box's top edge.
TEST_P(ShopScreensAtSizes, APurchaseOrAHireShowsItsMessageAndTheListAndMoneyAfterIt) {
  const Size size = GetParam();
  const int ox = size.ox(), oy = size.oy();
  fixtures::TempDir dir{"qnd_shop_sizes_replay"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("shop.rpg"), market(size)));
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("shop.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter}, {80, kRight},
                    {110, kEnter}, {140, kEnter}, {170, kEnter},   // talk; the gift; the market box
                    {210, kEnter}, {250, kEnter},                  // Buy; the Potion
                    {300, kDown}, {310, kDown}, {330, kEnter},     // Hire: the cursor on Bo
                    {370, kDown}, {400, kEnter},                   // Cid
                    {440, kEnter},                                 // Bo
                    {480, kEsc}, {500, kUp}, {520, kEnter},        // back; Sell
                    {560, kEsc}, {590, kEsc},                      // back; out of the shop
                    {630, kDown}, {660, kEnter}})                  // the report
          .bytes(),
      1, "-autosnap 2");
  ASSERT_EQ(line_starting(run.out, "party: "), "party: Ann,Cid,Bo,,") << run.out << read_file(dir.at("g_debug.txt"));
  EXPECT_NE(line_starting(run.out, "money = ").find("money = 0, potions = 1,"), std::string::npos) << run.out;
  const std::vector<Picture> shots = run.frames();
  ASSERT_FALSE(shots.empty());
  ASSERT_EQ(shots[0].w, size.w);

  // The buy screen opens over the picture the shop opened on: not the shop
  // menu's box or its caption, but the map and the text box that opened the
  // shop, which stays up until the shop returns.
  const int menu = first_showing(shots, "Exit");
  ASSERT_GT(menu, 0) << "the shop menu, after the text box";
  const int buy = first_showing(shots, "1 in stock", menu);
  ASSERT_GT(buy, menu) << "the buy screen on the Potion";
  const Picture& buying = shots[size_t(buy)];
  EXPECT_FALSE(find_text(buying, "You have $10").empty());
  // Where the shop menu's box and caption were, left of the panel, the
  // picture before the shop opened.
  EXPECT_EQ(changed(buying, shots[size_t(menu - 1)], ox + 100, oy + 60, size.panel_x(), oy + 180), 0)
      << "the shop menu is not behind the buy screen";
  // Between the list's box (140 wide from 155 left of the centre) and the
  // panel, that picture as it was under the menu (above the menu's
  // caption): at 320x200 the text box's last letters.
  const int list_end = size.w / 2 - 155 + 140;
  EXPECT_EQ(changed(buying, shots[size_t(menu)], list_end, 0, size.panel_x(), oy + 64), 0)
      << "between the list and the panel, the picture under the shop";

  // The purchase: its message over the emptied list, the money line
  // refreshed; the screen then closes by itself, back to the shop menu.
  const int bought = first_showing(shots, "Purchased Potion", buy);
  ASSERT_GT(bought, buy);
  const Picture& after = shots[size_t(bought)];
  EXPECT_FALSE(find_text(after, "The shop is empty").empty());
  EXPECT_FALSE(find_text(after, "You have $0").empty());
  EXPECT_FALSE(list_row(after, "Potion", size)) << "sold out";
  const std::vector<TextAt> message = find_text(after, "Purchased Potion");
  ASSERT_EQ(message.size(), 1u);
  EXPECT_NEAR((message[0].x + message[0].end_x) / 2, size.w / 2, 2) << "at the bottom centre of the screen";
  EXPECT_NEAR(message[0].y, size.h - 3 - 16 + 3, 1);
  const int closed = first_showing(shots, "Exit", bought);
  ASSERT_GT(closed, bought) << "back in the shop menu";
  EXPECT_GE(closed - bought, 8) << "after the message's 18 ticks";

  // Hiring: Cid, the only one, leaves the list with his message; Bo, of
  // whom there are any number, stays on it with his.
  int hire = -1;
  for (size_t i = size_t(closed); i < shots.size() && hire < 0; ++i)
    if (list_row(shots[i], "Bo", size) && list_row(shots[i], "Cid", size)) hire = int(i);
  ASSERT_GT(hire, closed) << "the hire screen";
  const int cid = first_showing(shots, "Cid Joined!", hire);
  ASSERT_GT(cid, hire);
  EXPECT_FALSE(list_row(shots[size_t(cid)], "Cid", size)) << "Cid is no longer offered";
  EXPECT_TRUE(list_row(shots[size_t(cid)], "Bo", size));
  EXPECT_FALSE(find_text(shots[size_t(cid)], "24 HP").empty()) << "the panel follows the cursor to Bo";
  const int bo = first_showing(shots, "Bo Joined!", cid);
  ASSERT_GT(bo, cid);
  EXPECT_TRUE(list_row(shots[size_t(bo)], "Bo", size)) << "Bo is still offered";

  // The sell screen: the money right-aligned at the view's x 310 and drawn
  // at its y 1, over the top edge of the box at y 5; with the standard
  // inventory's 200 rows the grid's scrollbar shows at the box's right
  // (x 306-309 of the view), its thumb at the top.
  const int sell = first_showing(shots, "Worth Nothing", bo);
  ASSERT_GT(sell, bo) << "the sell screen on the Potion";
  const Picture& selling = shots[size_t(sell)];
  const std::vector<TextAt> money = find_text(selling, "$0");
  ASSERT_FALSE(money.empty());
  EXPECT_NEAR(money[0].end_x, ox + 310, 1);
  EXPECT_EQ(money[0].y, oy + 1 + kEdge);
  const uint8_t edge = selling.at(ox + 160, oy + 5), inside = selling.at(ox + 160, oy + 150);
  EXPECT_EQ(selling.at(ox + 307, oy + 15), edge) << "the thumb";
  EXPECT_NE(selling.at(ox + 307, oy + 150), inside) << "the track";
}

// With nine inventory slots the sell grid's three rows fit its box (34 high)
// and no scrollbar is drawn, the one item in it or not.
TEST_P(ShopScreensAtSizes, TheSellGridHasNoScrollbarWhenTheInventoryFitsItsRows) {
  const Size size = GetParam();
  const int ox = size.ox(), oy = size.oy();
  fixtures::TempDir dir{"qnd_shop_sizes_short"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("shop.rpg"), market(size, 8)));
  const test_support::PlayerRun run = play_until_reports(
      dir, dir.at("shop.rpg"),
      test_support::KeyRecording()
          .presses({{20, kEnter}, {80, kRight},
                    {110, kEnter}, {140, kEnter}, {170, kEnter},
                    {210, kEnter}, {250, kEnter},   // Buy the Potion; the screen closes
                    {300, kDown}, {320, kEnter},    // Sell
                    {360, kEsc}, {390, kEsc},
                    {430, kDown}, {460, kEnter}})
          .bytes(),
      1, "-autosnap 5");
  ASSERT_NE(line_starting(run.out, "money = ").find("potions = 1,"), std::string::npos)
      << run.out << read_file(dir.at("g_debug.txt"));
  const std::vector<Picture> shots = run.frames();
  const int sell = first_showing(shots, "Worth Nothing");
  ASSERT_GE(sell, 0) << "the sell screen on the Potion";
  const Picture& selling = shots[size_t(sell)];
  const uint8_t inside = selling.at(ox + 200, oy + 30);
  int bar = 0;   // below the money, which reaches y 10
  for (int y = oy + 11; y < oy + 37; ++y)
    for (int x = ox + 306; x < ox + 310; ++x) bar += selling.at(x, y) != inside;
  EXPECT_EQ(bar, 0) << "no scrollbar";
  EXPECT_NE(selling.at(ox + 200, oy + 5 + 34), inside) << "the box's bottom edge";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShopScreensAtSizes, testing::Values(Size{320, 200}, Size{640, 400}), size_name);

}  // namespace
