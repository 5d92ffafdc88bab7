// The party and shop screens in a real window at the game's two sizes,
// 320x200 and 640x400: the screens drawn on the centred 320x200 view sit in
// the middle of a larger screen with the screen's own picture behind them,
// the hero pickers list every hero, and a click on a spell, a ware, an equip
// slot, an inn choice, a hero or a save slot picks what is drawn under the
// pointer. The party walks to an NPC whose script opens the screens one
// after another.
// Skipped when Xvfb or xdotool are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "menus/support_demo_replay.h"
#include "menus/support_shop_games.h"
#include "menus/support_xvfb_player.h"
#include "support/test_files.h"

namespace {

using namespace fixtures::qs;
using test_support::find_text;
using test_support::TextAt;

constexpr const char* kTitle = "Screens at every size";

struct Size {
  int w, h;
  // Where the centred 320x200 view's (0, 0) lies on the screen.
  int ox() const { return (w - 320) / 2; }
  int oy() const { return (h - 200) / 2; }
};

std::string size_name(const testing::TestParamInfo<Size>& info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

// Ann at 5 of 20 HP and Cid (hired by the script) at 7 of 30, three Potions,
// a Sword and 100 gold.
std::vector<fixtures::ScriptNode> party_setup() {
  return {cmd(66, {n(2)}),                                   // Cid joins
          cmd(83, {n(0), n(0), n(5), n(0)}),                 // Ann at 5 HP
          cmd(83, {n(1), n(0), n(30), n(1)}), cmd(83, {n(1), n(0), n(7), n(0)}),   // Cid 7 of 30
          cmd(17, {n(0), n(3)}), cmd(17, {n(1), n(1)}), cmd(20, {n(100)})};
}

// The game at size, mouse menus on, with the setup NPC running setup and
// then the screens.
std::vector<fixtures::Lump> sized_game(Size size, std::vector<fixtures::ScriptNode> script) {
  std::vector<fixtures::Lump> lumps =
      demo_replay::at_resolution(demo_replay::demo_with_npcs(fixtures::demo_market_box, std::move(script)), size.w,
                                 size.h);
  for (fixtures::Lump& l : lumps)
    if (l.name == "general.reld") l.data = demo_replay::mouse_menus_settings(kTitle);
  return lumps;
}

// A new game, a step right and the setup NPC above: its script runs.
void start_script(XvfbPlayer& player) {
  ASSERT_TRUE(player.wait_for(kTitle)) << player.reports();
  player.key("Return");
  XvfbPlayer::idle(2.5);   // the map fades in
  player.key("Right");
  XvfbPlayer::idle(1);     // the step ends (a busy machine draws it slowly)
  player.key("Up");        // blocked by the NPC: the party faces it
  XvfbPlayer::idle(0.5);
  player.key("Return");
}

// Text drawn at (x, y) in the edged font shows its glyphs from (x + 1, y + 1).
constexpr int kEdge = 1;

int cx(const TextAt& t) { return t.x + 4; }
int cy(const TextAt& t) { return t.y + 4; }

// Where two pictures differ, leaving out some rectangles (x, y, w, h): how
// many pixels, and the box around them (for the failure message).
struct Area {
  int x, y, w, h;
  bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
struct Change {
  int pixels = 0;
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
std::ostream& operator<<(std::ostream& out, const Change& c) {
  return out << c.pixels << " pixels in x " << c.x0 << ".." << c.x1 << ", y " << c.y0 << ".." << c.y1;
}
Change changes(const RgbPicture& a, const RgbPicture& b, const std::vector<Area>& left_out) {
  Change c;
  for (int py = 0; py < a.h && py < b.h; ++py)
    for (int px = 0; px < a.w && px < b.w; ++px) {
      if (a.at(px, py) == b.at(px, py)) continue;
      if (std::any_of(left_out.begin(), left_out.end(), [&](const Area& r) { return r.holds(px, py); })) continue;
      ++c.pixels;
      c.x0 = std::min(c.x0, px), c.x1 = std::max(c.x1, px), c.y0 = std::min(c.y0, py), c.y1 = std::max(c.y1, py);
    }
  return c;
}
// The same within one rectangle only.
int changes_in(const RgbPicture& a, const RgbPicture& b, Area r) {
  int n = 0;
  for (int py = r.y; py < r.y + r.h && py < a.h && py < b.h; ++py)
    for (int px = r.x; px < r.x + r.w && px < a.w && px < b.w; ++px) n += a.at(px, py) != b.at(px, py);
  return n;
}

// The leftmost place text shows: on the buy screen, the list's row rather
// than the panel's line.
std::optional<TextAt> leftmost(const std::vector<TextAt>& at) {
  if (at.empty()) return std::nullopt;
  return *std::min_element(at.begin(), at.end(), [](const TextAt& a, const TextAt& b) { return a.x < b.x; });
}

// The first place text shows, if any.
std::optional<TextAt> first(const std::vector<TextAt>& at) {
  return at.empty() ? std::nullopt : std::optional<TextAt>(at[0]);
}

// A click on a list's row: the row still shows once, now in another colour,
// as the cursor's row is drawn.
void expect_cursor_follows_click(XvfbPlayer& player, const TextAt& row, const std::string& text) {
  player.click(cx(row), cy(row));
  ASSERT_TRUE(player.wait_for(text));
  const std::vector<TextAt> after = find_text(player.seen(), text);
  ASSERT_EQ(after.size(), 1u) << "the list stays up";
  EXPECT_NE(after[0].colour, row.colour) << "the cursor went to " << text;
}

// The first place text shows inside the centred 320x200 view.
std::optional<TextAt> in_view(const std::vector<TextAt>& at, Size size) {
  for (const TextAt& t : at)
    if (t.x >= size.ox() && t.x < size.ox() + 320 && t.y >= size.oy() && t.y < size.oy() + 200) return t;
  return std::nullopt;
}

class ScreensAtSizesXvfb : public testing::TestWithParam<Size> {};

// The use picker of items and spells, the spells screen, the equip screen
// and the "Which Hero?" picker, each driven by clicks.
TEST_P(ScreensAtSizesXvfb, ThePartyScreensListEveryHeroAndTakeClicksWhereTheyAreDrawn) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  const Size size = GetParam();
  const int ox = size.ox(), oy = size.oy();
  fixtures::TempDir dir{"qnd_party_sizes"};
  std::vector<fixtures::ScriptNode> script = party_setup();
  script.push_back(cmd(153));                          // the item screen
  script.push_back(cmd(152, {n(0)}));                  // Ann's spells
  script.push_back(cmd(154, {n(0)}));                  // Ann's equipment
  // The hero picked (Ann 1, Cid 2, none 0) in gold: the shop shows it.
  script.push_back(cmd(20, {add(n(1), cmd(145, {n(-1), n(1)}))}));
  script.push_back(cmd(37, {n(0)}));                   // the market
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("party.rpg"), sized_game(size, script)));
  XvfbPlayer player(dir, "'" + dir.at("party.rpg") + "'", {size.w, size.h});
  ASSERT_TRUE(player.ready()) << player.reports();
  start_script(player);

  // The item screen; the Potion used: the picker lists Ann and Cid, Ann's
  // row chosen. Its box is 160 wide at the view's centre, 3 from its top;
  // the rows' texts start 4 + 35 pixels into it.
  const std::optional<TextAt> potion = player.wait_for("Potion");
  ASSERT_TRUE(potion) << "the item screen\n" << player.reports();
  player.key("Down");   // from "DONE" to the Potion below it, whose description shows
  ASSERT_TRUE(player.wait_for("Restores a little HP")) << player.reports();
  player.key("Return");   // held
  XvfbPlayer::idle(1);
  const RgbPicture items = player.latest();
  // Used; on a busy machine a key can come too late for a tick, so it is
  // pressed again while the picker does not show.
  std::optional<TextAt> ann;
  for (int tries = 0; tries < 3 && !ann; ++tries) {
    player.key("Return");
    ann = player.wait_for("5/20 HP", 10);
  }
  ASSERT_TRUE(ann) << "Ann's row\n" << player.reports();
  const std::vector<TextAt> cid = find_text(player.seen(), "7/30 HP");
  ASSERT_EQ(cid.size(), 1u) << "Cid's row, listed while Ann's is chosen";
  const RgbPicture picker = player.seen();
  const int box_x = ox + 160 - 80, box_y = oy + 3;
  EXPECT_EQ(ann->x, box_x + 4 + 35 + kEdge);
  EXPECT_EQ(cid[0].x, ann->x);
  EXPECT_GT(cid[0].y, ann->y);
  // Beside the box (and its caption below it) the item screen stays as it was.
  // Only the box (with the caption under it) and the item screen's cursor
  // row, where the Potion went from held to used, have changed.
  const Area box{box_x, box_y, 160, 110};
  EXPECT_GT(changes_in(items, picker, box), 0) << "the picker shows";
  const Change outside = changes(items, picker, {box, Area{0, potion->y - 2, size.w, 12}});
  EXPECT_EQ(outside.pixels, 0) << "the background is the screen's: " << outside;

  // A click on Cid's row chooses him, a second uses the Potion on him; the
  // picker opens again for another use, and a right click closes it.
  player.click(cx(cid[0]), cy(cid[0]));
  player.click(cx(cid[0]), cy(cid[0]));
  ASSERT_TRUE(player.wait_for("17/30 HP")) << "the Potion healed Cid\n" << player.reports();
  player.click(box_x + 80, box_y + 2, 3);
  ASSERT_TRUE(player.wait_gone("17/30 HP"));
  player.key("Escape");

  // The spells screen: the list of lists, then the grid. A click on Fire
  // moves the cursor there; a click on Heal moves it back and a second casts
  // it, opening the picker 36 pixels right of the centre.
  const std::optional<TextAt> magic = player.wait_for("Magic");
  ASSERT_TRUE(magic) << "the spells screen\n" << player.reports();
  EXPECT_EQ(magic->x, ox + 16 + kEdge);
  player.key("Return");
  const std::optional<TextAt> fire = player.wait_for("Fire");
  const std::optional<TextAt> heal = first(find_text(player.seen(), "Heal"));
  ASSERT_TRUE(fire && heal) << player.reports();
  EXPECT_EQ(heal->x, ox + 12 + kEdge);
  EXPECT_EQ(fire->x, ox + 12 + 104 + kEdge);
  expect_cursor_follows_click(player, *fire, "Fire");
  player.click(cx(*heal), cy(*heal));
  player.click(cx(*heal), cy(*heal));
  const std::optional<TextAt> ann_spell = player.wait_for("5/20 HP");
  ASSERT_TRUE(ann_spell) << "Heal's picker\n" << player.reports();
  EXPECT_EQ(ann_spell->x, ox + 160 + 36 - 80 + 4 + 35 + kEdge);
  EXPECT_EQ(find_text(player.seen(), "17/30 HP").size(), 1u) << "Cid listed too";
  // Ann's row, clicked twice: Heal cures her for 5 MP.
  player.click(cx(*ann_spell), cy(*ann_spell));
  player.click(cx(*ann_spell), cy(*ann_spell));
  ASSERT_TRUE(player.wait_for("15/20 HP")) << "Heal cured Ann\n" << player.reports();
  player.click(ox + 2, oy + 198, 3);   // a right click: the picker closes
  ASSERT_TRUE(player.wait_gone("15/20 HP"));
  player.key("Escape");
  player.key("Escape");

  // The equip screen: the slot rows are 9 high from y 45 at x 204; a click
  // on the weapon's row (the cursor's) chooses it and lists what can go
  // there, the Sword first at (192, 19).
  ASSERT_TRUE(player.wait_for("-REMOVE-")) << "the equip screen\n" << player.reports();
  EXPECT_FALSE(in_view(find_text(player.seen(), "Sword"), size));
  player.click(ox + 210, oy + 49);
  ASSERT_TRUE(player.wait_gone("-REMOVE-")) << "the weapon slot's items\n" << player.reports();
  const std::optional<TextAt> sword = in_view(find_text(player.seen(), "Sword"), size);
  ASSERT_TRUE(sword) << "the Sword can go there";
  EXPECT_EQ(sword->x, ox + 192 + kEdge);
  EXPECT_EQ(sword->y, oy + 19 + kEdge);
  player.key("Escape");
  player.key("Escape");

  // "Which Hero?": the cells are 30 wide from x 95; pressing on Cid's moves
  // the cursor there, and letting go over it picks him.
  const std::optional<TextAt> which = player.wait_for("Which Hero?");
  ASSERT_TRUE(which) << player.reports();
  EXPECT_EQ(which->x, ox + 160 - 11 * 8 / 2 + kEdge);
  player.click(ox + 95 + 30 + 15, which->y + 25);
  ASSERT_TRUE(player.wait_for("Sell")) << "the market\n" << player.reports();
  player.key("Return");
  EXPECT_TRUE(player.wait_for("You have $102")) << "Cid picked: 2 more gold\n" << player.reports();
}

// The market's screens, reached as a player does (the keeper's box): the
// inn takes a click on "Pay", the buy and hire screens a click on a ware,
// the sell screen a click on a cell and the "Equip Who?" picker a click on a
// hero; each sits where the Parts put it, over the picture behind the shop.
TEST_P(ScreensAtSizesXvfb, TheShopScreensSitWhereThePartsPutThemAndTakeClicks) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  const Size size = GetParam();
  const int ox = size.ox(), oy = size.oy();
  fixtures::TempDir dir{"qnd_shop_sizes"};
  std::vector<fixtures::Lump> lumps = demo_replay::with_wider_market(
      sized_game(size, {cmd(83, {n(0), n(0), n(5), n(0)}), cmd(20, {n(100)})}));   // Ann at 5 HP, 100 gold
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("shop.rpg"), lumps));
  XvfbPlayer player(dir, "'" + dir.at("shop.rpg") + "'", {size.w, size.h});
  ASSERT_TRUE(player.ready()) << player.reports();
  start_script(player);
  XvfbPlayer::idle(1);
  player.key("Right");   // facing the keeper
  player.key("Return");
  ASSERT_TRUE(player.wait_for("Welcome to the mar")) << player.reports();
  player.key("Return");

  // The shop menu, on the view; a click on an entry chooses it.
  const std::optional<TextAt> inn = player.wait_for("Inn");
  ASSERT_TRUE(inn) << "the shop menu\n" << player.reports();
  const RgbPicture menu = player.seen();
  auto entry = [&](const char* name) {
    const std::vector<TextAt> at = find_text(menu, name);
    EXPECT_FALSE(at.empty()) << name;
    return at.empty() ? TextAt{} : at[0];
  };
  const TextAt buy = entry("Buy"), sell = entry("Sell"), hire = entry("Hire"), equip = entry("Equip");
  EXPECT_NEAR((inn->x + inn->end_x) / 2, ox + 160, 2) << "the menu is centred on the view";

  // The inn: "Pay" at the view's (160, 94) pays 10 and the party is healed.
  player.click(cx(*inn), cy(*inn));
  const std::optional<TextAt> pay = player.wait_for("Pay");
  ASSERT_TRUE(pay) << "the inn\n" << player.reports();
  EXPECT_EQ(pay->y, oy + 94 + kEdge);
  ASSERT_TRUE(player.wait_for("You have $100"));
  player.click(cx(*pay), cy(*pay));
  ASSERT_TRUE(player.wait_gone("THE INN COSTS")) << "paid";
  ASSERT_TRUE(player.wait_for("Inn"));

  // Buy: the list's top left 155 left of and 96 above the screen's centre,
  // the panel against the screen's right edge, the shop menu not behind it.
  player.click(cx(buy), cy(buy));
  ASSERT_TRUE(player.wait_for("You have $90")) << "the buy screen: the inn took 10\n" << player.reports();
  const RgbPicture buying = player.seen();
  const std::optional<TextAt> potion = leftmost(find_text(buying, "Potion"));
  const std::optional<TextAt> sword = leftmost(find_text(buying, "Sword"));
  ASSERT_TRUE(potion && sword) << "both wares listed";
  // The rows start the box's margin (8 less the list's border of 2) in.
  EXPECT_EQ(potion->x, size.w / 2 - 155 + 6 + kEdge);
  EXPECT_EQ(potion->y, size.h / 2 - 96 + 6 + kEdge);
  const std::optional<TextAt> gold = player.wait_for("You have $90");
  EXPECT_NEAR((gold->x + gold->end_x) / 2, size.w - 168 / 2, 8) << "the gold box tops the panel at the right edge";
  EXPECT_TRUE(find_text(buying, "Sell").empty()) << "the shop menu is not behind the buy screen";
  EXPECT_FALSE(find_text(buying, "Restores a little HP").empty()) << "a description of 20 characters fits a line";
  // A click on the Sword moves the cursor there, a second buys it.
  player.click(cx(*sword), cy(*sword));
  ASSERT_TRUE(player.wait_for("A plain blade")) << "the Sword chosen\n" << player.reports();
  player.click(cx(*sword), cy(*sword));
  ASSERT_TRUE(player.wait_for("Purchased Sword")) << player.reports();
  player.click(size.w - 84, size.h / 2, 3);   // a right click on the panel leaves
  ASSERT_TRUE(player.wait_gone("You have $40"));

  // Hire: it opens over the shop menu as it stands (only buying puts the
  // shop's background back first). Cid under the cursor; a click hires him,
  // the screen says so and, as the market has any number of him, lists him
  // still.
  player.click(cx(hire), cy(hire));
  ASSERT_TRUE(player.wait_for("18 HP")) << "the hire screen on Cid\n" << player.reports();
  const std::optional<TextAt> cid = leftmost(find_text(player.seen(), "Cid"));
  ASSERT_TRUE(cid);
  player.click(cx(*cid), cy(*cid));
  ASSERT_TRUE(player.wait_for("Cid Joined!")) << player.reports();
  const std::optional<TextAt> still = leftmost(find_text(player.seen(), "Cid"));
  EXPECT_TRUE(still && still->x == cid->x && still->y == cid->y) << "any number of Cids: he is still offered";
  player.click(size.w - 84, size.h / 2, 3);
  ASSERT_TRUE(player.wait_for("Equip"));

  // Sell: the grid's box at the view's (8, 5), the money right-aligned at
  // its x 310, the shop's picture beside the box. A click on the empty cell
  // after the Sword moves the cursor there, one on the Sword back, and a
  // third sells it.
  player.click(cx(sell), cy(sell));
  const std::optional<TextAt> sold_item = player.wait_for("Sword");
  ASSERT_TRUE(sold_item) << "the sell screen\n" << player.reports();
  EXPECT_EQ(sold_item->x, ox + 20);   // the cells are printed without the edge
  EXPECT_EQ(sold_item->y, oy + 12);
  const std::vector<TextAt> money = find_text(player.seen(), "$40");
  ASSERT_FALSE(money.empty());
  EXPECT_NEAR(money[0].end_x, ox + 310, 1);
  EXPECT_EQ(money[0].y, oy + 1 + kEdge) << "at the view's y 1, over the box's top edge";
  const Change beside = changes(menu, player.seen(), {Area{ox + 4, 0, size.w, size.h}});
  EXPECT_EQ(beside.pixels, 0) << "left of the box, the shop's background: " << beside;
  player.click(ox + 20 + 96 + 8, oy + 16);
  player.click(cx(*sold_item), cy(*sold_item));
  player.click(cx(*sold_item), cy(*sold_item));
  ASSERT_TRUE(player.wait_for("Sold Sword")) << player.reports();
  player.click(ox + 160, oy + 100, 3);
  ASSERT_TRUE(player.wait_for("Equip"));

  // Equip Who?: one click on Cid's cell picks him; his equip screen opens.
  player.click(cx(equip), cy(equip));
  const std::optional<TextAt> who = player.wait_for("Equip Who?");
  ASSERT_TRUE(who) << player.reports();
  player.click(ox + 95 + 30 + 15, who->y + 25);
  ASSERT_TRUE(player.wait_for("-REMOVE-")) << "an equip screen\n" << player.reports();
  const std::optional<TextAt> name = in_view(find_text(player.seen(), "Cid"), size);
  EXPECT_TRUE(name) << "Cid's";
}

// The battle's menus on the view: a click on "Item" opens the item list,
// where a click on a cell moves the cursor there; a right click closes it,
// a click on "Magic" opens the spell list, and a click on Fire moves its
// cursor from Heal to Fire.
TEST_P(ScreensAtSizesXvfb, TheBattleListsTakeClicksWhereTheyAreDrawn) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  const Size size = GetParam();
  fixtures::TempDir dir{"qnd_battle_sizes"};
  std::vector<fixtures::Lump> lumps =
      sized_game(size, {cmd(17, {n(0), n(1)}), cmd(17, {n(1), n(1)}), cmd(16, {n(0)})});   // Potion, Sword; a Slime
  for (fixtures::Lump& l : lumps)
    if (l.name == "general.reld") l.data = demo_replay::mouse_menus_settings(kTitle, true);
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("fight.rpg"), lumps));
  XvfbPlayer player(dir, "'" + dir.at("fight.rpg") + "'", {size.w, size.h});
  ASSERT_TRUE(player.ready()) << player.reports();
  start_script(player);

  const std::optional<TextAt> item = player.wait_for("Item", 40);
  ASSERT_TRUE(item) << "Ann's battle menu\n" << player.reports();
  const std::optional<TextAt> magic = first(find_text(player.seen(), "Magic"));
  ASSERT_TRUE(magic);
  player.click(cx(*item), cy(*item));
  const std::optional<TextAt> sword = player.wait_for("Sword");
  ASSERT_TRUE(sword) << "the item list\n" << player.reports();
  // Cells 96 wide from the view's x 20, 8 high from its y 8.
  EXPECT_EQ(sword->x, size.ox() + 20 + 96);
  EXPECT_EQ(sword->y, size.oy() + 8);
  expect_cursor_follows_click(player, *sword, "Sword");
  player.click(cx(*sword), cy(*sword) + 100, 3);   // a right click closes the list
  ASSERT_TRUE(player.wait_gone("Sword"));

  player.click(cx(*magic), cy(*magic));
  const std::optional<TextAt> fire = player.wait_for("Fire");
  ASSERT_TRUE(fire) << "the spell list\n" << player.reports();
  // Cells 104 apart from the view's x 16, at its y 8.
  EXPECT_EQ(fire->x, size.ox() + 16 + 104);
  EXPECT_EQ(fire->y, size.oy() + 8);
  expect_cursor_follows_click(player, *fire, "Fire");
}

// The save menu, opened by the setup NPC's script, on the view: its caption
// sits at the view's top left, the map stays behind it, and a click on
// slot 3's row (the third) saves there; the menu opened again shows Ann's
// save in that row.
TEST_P(ScreensAtSizesXvfb, TheSaveMenuSitsOnTheViewAndSavesIntoTheSlotClicked) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  const Size size = GetParam();
  const int ox = size.ox(), oy = size.oy();
  fixtures::TempDir dir{"qnd_save_sizes"};
  // Saved into the slot chosen; then the menu once more, only to look.
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("save.rpg"),
                                          sized_game(size, {cmd(170, {n(1)}), cmd(170, {n(0)})})));
  XvfbPlayer player(dir, "'" + dir.at("save.rpg") + "'", {size.w, size.h});
  ASSERT_TRUE(player.ready()) << player.reports();
  ASSERT_TRUE(player.wait_for(kTitle)) << player.reports();
  player.key("Return");
  XvfbPlayer::idle(2.5);   // the map fades in
  player.key("Right");
  XvfbPlayer::idle(1);
  player.key("Up");        // facing the setup NPC
  // The map's still parts: what three looks a moment apart agree on (the
  // walkabouts step through their frames).
  std::vector<RgbPicture> looks;
  for (int i = 0; i < 3; ++i) {
    XvfbPlayer::idle(0.4);
    looks.push_back(player.latest());
  }
  const RgbPicture& map = looks[0];
  auto still = [&](int x, int y) { return looks[1].at(x, y) == map.at(x, y) && looks[2].at(x, y) == map.at(x, y); };
  player.key("Return");

  // "CANCEL" centred on the view's x 50 at its y 6. Right of the button,
  // above the rows, the view shows the map that was there (its still parts:
  // the map's walkabouts may have moved on).
  const std::optional<TextAt> cancel = player.wait_for("CANCEL");
  ASSERT_TRUE(cancel) << "the save menu\n" << player.reports();
  EXPECT_EQ(cancel->x, ox + 50 - 6 * 8 / 2 + kEdge);
  EXPECT_EQ(cancel->y, oy + 6 + kEdge);
  const RgbPicture menu = player.seen();
  const Area strip{ox + 92, oy, 228, 18};
  int compared = 0, differ = 0;
  for (int y = strip.y; y < strip.y + strip.h; ++y)
    for (int x = strip.x; x < strip.x + strip.w; ++x) {
      if (!still(x, y)) continue;
      ++compared;
      differ += menu.at(x, y) != map.at(x, y);
    }
  EXPECT_GT(compared, strip.w * strip.h / 2) << "the map there mostly still";
  EXPECT_EQ(differ, 0) << "the map behind the menu, where it was";
  EXPECT_GT(changes_in(map, menu, Area{ox, oy + 20, 320, 180}), 0) << "the rows show";

  // Slot 3's row: 42 high from the view's y 111.
  player.click(ox + 160, oy + 111 + 21);
  const std::optional<TextAt> ann = player.wait_for("Ann");
  ASSERT_TRUE(ann) << "the menu again, Ann's save listed\n" << player.reports();
  EXPECT_EQ(ann->x, ox + 14 + kEdge);
  EXPECT_EQ(ann->y, oy + 25 + 2 * 44 + kEdge) << "in the third row";
  player.key("Escape");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensAtSizesXvfb, testing::Values(Size{320, 200}, Size{640, 400}), size_name);

}  // namespace
