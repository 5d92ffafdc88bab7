// Fighting the Slime (formation 0) in the player, from outside: the demo game
// replayed with a new-game script that fights and traces what the battle
// left, then ends the game. Ann takes her turns from her battle menu with the
// keys of the recording (the battle waits while a menu is open), Bo fights
// by himself; and a game that starts with Bo alone ends its seeded battle
// exactly as enginetool's simulation of it does. The run snaps every tick:
// the snapshots show her HP box, her menu, the damage numbers and the spell
// and item lists where they are drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;
using test_support::find_text;
using test_support::TextAt;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1, kDown = 80, kRight = 77;
constexpr int kGenOptionBits = 101;   // bit 13: the battle waits on every menu
constexpr int kGenStartingHero = 206;
constexpr int kFixGenWiped = 24;

ScriptNode since(int32_t global, ScriptNode now) { return sub(std::move(now), readglobal(n(global))); }

// The demo game whose new-game script runs `before`, fights formation 0 and
// traces 4242, the result, money gained, Potions gained, and then HP and MP
// of the heroes in party slots 0 and 1 and the experience each gained.
std::vector<fixtures::Lump> slime_game(Nodes before) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  Nodes body = std::move(before);
  body.push_back(writeglobal(n(10), cmd(249)));            // money
  body.push_back(writeglobal(n(11), cmd(269, {n(0)})));    // experience
  body.push_back(writeglobal(n(12), cmd(269, {n(1)})));
  body.push_back(writeglobal(n(13), cmd(82, {n(0)})));     // Potions
  body.push_back(writeglobal(n(1), cmd(16, {n(0)})));      // fightformation 0
  trace_number(body, n(4242));
  trace_number(body, readglobal(n(1)));
  trace_number(body, since(10, cmd(249)));
  trace_number(body, since(13, cmd(82, {n(0)})));
  for (int slot = 0; slot < 2; ++slot) {
    trace_number(body, cmd(64, {n(slot), n(0), n(0)}));   // HP
    trace_number(body, cmd(64, {n(slot), n(1), n(0)}));   // MP
    trace_number(body, since(11 + slot, cmd(269, {n(slot)})));
  }
  body.push_back(cmd(73));   // gameover
  fixtures::set_new_game_script(lumps, std::move(body));
  for (fixtures::Lump& l : lumps)
    if (l.name == "demo.gen") fixtures::set_bsave_word(l.data, kGenOptionBits, fixtures::bsave_word(l.data, kGenOptionBits) | (1 << 13));
  return lumps;
}

struct Traced {
  int result = 0, money = 0, potions = 0;
  struct Hero {
    int hp = 0, mp = 0, exp = 0;
  } hero[2];
};

struct Played {
  std::optional<test_support::PlayerRun> run;   // its snapshots stay while it does
  int exit_code = 0;
  std::string log;
  bool found = false;
  Traced traced;
};

// The keys pressed: Enter at the title, `menu` (one key each 8 ticks from
// tick 150, when Ann's menu stands open), then Enter every 8 ticks until
// tick 600 (her later turns, the victory pages), then Esc to leave the
// title that the game's end brings back.
std::string presses(const std::vector<uint8_t>& menu) {
  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  int t = 150;
  for (uint8_t key : menu) {
    keys.press(t, key);
    t += 8;
  }
  for (t += 16; t < 600; t += 8) keys.press(t, kEnter);
  for (; t < 800; t += 8) keys.press(t, kEsc);
  return keys.bytes();
}

Played play(const fixtures::TempDir& dir, const std::vector<fixtures::Lump>& lumps, const std::string& input) {
  Played p;
  EXPECT_TRUE(fixtures::write_rpgdir(dir.at("slime.rpgdir"), lumps));
  p.run.emplace(dir, test_support::PlayerRunOptions{.game = "slime.rpgdir", .keys = input, .autosnap = 1});
  p.exit_code = p.run->exit_code();
  p.log = p.run->reports();
  size_t at = p.log.find("TRACE: 4242");
  if (at == std::string::npos) return p;
  std::vector<int> values;
  for (int i = 0; i < 9; ++i) {
    at = p.log.find("TRACE: ", at + 1);
    if (at == std::string::npos) return p;
    values.push_back(std::atoi(p.log.c_str() + at + 7));
  }
  p.found = true;
  p.traced.result = values[0];
  p.traced.money = values[1];
  p.traced.potions = values[2];
  for (int h = 0; h < 2; ++h) p.traced.hero[h] = {values[3 + 3 * h], values[4 + 3 * h], values[5 + 3 * h]};
  return p;
}

// The snapshots where text shows at (x, y), by index.
std::vector<int> showing(const std::vector<Picture>& shots, const std::string& text, int x, int y) {
  std::vector<int> found;
  for (int i = 0; i < int(shots.size()); ++i)
    for (const TextAt& t : find_text(shots[size_t(i)], text))
      if (t.x == x && t.y == y) found.push_back(i);
  return found;
}

// Where text shows in the snapshot, as "x,y" entries (for failure messages).
std::string places(const Picture& shot, const std::string& text) {
  std::string out;
  for (const TextAt& t : find_text(shot, text)) out += " " + std::to_string(t.x) + "," + std::to_string(t.y);
  return out;
}

Nodes bo_joins() {
  Nodes nodes;
  nodes.push_back(cmd(66, {n(1)}));
  return nodes;
}

TEST(BattlePlayReplay, AnnStrikesBoFightsAloneAndTheSlimeFallsWithItsRewards) {
  fixtures::TempDir dir("qnd_slime_strike");
  const Played p = play(dir, slime_game(bo_joins()), presses({}));
  EXPECT_EQ(p.exit_code, 0) << p.log;
  ASSERT_TRUE(p.found) << p.log;
  // Won; the Slime's 7 gold and its Potion; its 10 experience shared.
  EXPECT_EQ(p.traced.result, 1);
  EXPECT_EQ(p.traced.money, 7);
  EXPECT_EQ(p.traced.potions, 1);
  EXPECT_EQ(p.traced.hero[0].exp, 5);
  EXPECT_EQ(p.traced.hero[1].exp, 5);
  // Strike costs nothing: Ann's MP is whole.
  EXPECT_EQ(p.traced.hero[0].mp, 10);

  const std::vector<Picture> shots = test_support::screenshots(dir);
  ASSERT_GT(shots.size(), 100u);
  // Ann's box reads her HP.
  EXPECT_FALSE(showing(shots, "20/20", 137, 6).empty());
  // Her menu, in the order of her menu definition, the cursor's row in
  // another colour.
  const std::vector<int> menu = showing(shots, "Strike", 230, 9);
  ASSERT_FALSE(menu.empty());
  const Picture& open = shots[size_t(menu.front())];
  const std::vector<TextAt> magic = find_text(open, "Magic"), item = find_text(open, "Item");
  ASSERT_EQ(magic.size(), 1u) << places(open, "Magic");
  ASSERT_EQ(item.size(), 1u) << places(open, "Item");
  EXPECT_EQ(magic[0].x, 230);
  EXPECT_EQ(magic[0].y, 17);
  EXPECT_EQ(item[0].x, 230);
  EXPECT_EQ(item[0].y, 25);
  EXPECT_EQ(item[0].colour, magic[0].colour);
  EXPECT_NE(find_text(open, "Strike")[0].colour, magic[0].colour);
  // Her Strike takes 10 of the Slime's 30 (ATK 12 against its defence; the
  // number is 10, not 12): "10" rises over the Slime 2 pixels a tick for 7
  // ticks, three times until the Slime falls (Bo strikes too).
  std::vector<std::vector<TextAt>> rises;
  int last = -10;
  for (int i = 0; i < int(shots.size()); ++i) {
    std::vector<TextAt> ten;
    for (const TextAt& t : find_text(shots[size_t(i)], "10"))
      if (t.x < 160 && t.y > 60) ten.push_back(t);   // the enemies' side of the field
    if (ten.size() != 1) continue;
    if (i != last + 1) rises.emplace_back();
    rises.back().push_back(ten[0]);
    last = i;
  }
  ASSERT_FALSE(rises.empty());
  for (const std::vector<TextAt>& r : rises) {
    ASSERT_EQ(r.size(), 7u);
    for (size_t k = 1; k < r.size(); ++k) {
      EXPECT_EQ(r[k].x, r[0].x);
      EXPECT_EQ(r[k - 1].y - r[k].y, 2);
    }
  }
  for (int i = 0; i < int(shots.size()); ++i)
    for (const TextAt& t : find_text(shots[size_t(i)], "12")) EXPECT_FALSE(t.x < 160 && t.y > 60) << i;
}

TEST(BattlePlayReplay, FireFromAnnsMagicListCostsFiveMP) {
  fixtures::TempDir dir("qnd_slime_fire");
  // Magic (second row), Fire (right of Heal), the Slime.
  const Played p = play(dir, slime_game(bo_joins()), presses({kDown, kEnter, kRight, kEnter, kEnter}));
  EXPECT_EQ(p.exit_code, 0) << p.log;
  ASSERT_TRUE(p.found) << p.log;
  EXPECT_EQ(p.traced.result, 1);
  EXPECT_EQ(p.traced.hero[0].mp, 5);
  EXPECT_EQ(p.traced.hero[0].exp, 5);
  // The spell list: Heal at (16, 8), Fire beside it at (120, 8), and the
  // cost line of the spell under the cursor, "5 MP 10/10", whose last glyph
  // cell ends at x 311, on y 90.
  const std::vector<Picture> shots = test_support::screenshots(dir);
  const std::vector<int> listed = showing(shots, "Heal", 16, 8);
  ASSERT_FALSE(listed.empty());
  const Picture& list = shots[size_t(listed.front())];
  const std::vector<TextAt> fire = find_text(list, "Fire"), cost = find_text(list, "5 MP 10/10");
  ASSERT_EQ(fire.size(), 1u) << places(list, "Fire");
  EXPECT_EQ(fire[0].x, 120);
  EXPECT_EQ(fire[0].y, 8);
  ASSERT_EQ(cost.size(), 1u) << places(list, "5 MP 10/10");
  EXPECT_EQ(cost[0].x + 8 * int(std::string("5 MP 10/10").size()), 311);
  EXPECT_EQ(cost[0].y, 90);
}

TEST(BattlePlayReplay, APotionFromTheItemListIsUsedUp) {
  fixtures::TempDir dir("qnd_slime_item");
  Nodes before = bo_joins();
  before.push_back(cmd(17, {n(0), n(1)}));   // getitem: one Potion, the only item
  // Item (third row), the Potion, Ann herself.
  const Played p = play(dir, slime_game(std::move(before)), presses({kDown, kDown, kEnter, kEnter, kEnter}));
  EXPECT_EQ(p.exit_code, 0) << p.log;
  ASSERT_TRUE(p.found) << p.log;
  EXPECT_EQ(p.traced.result, 1);
  // One used, one found on the Slime.
  EXPECT_EQ(p.traced.potions, 0);
  EXPECT_EQ(p.traced.hero[0].mp, 10);
  // The item list in its old form: a box from y 4 to 81 (78 pixels high:
  // the inventory's 600 slots hold more than one page), the Potion in its
  // first row, the description box right under it.
  const std::vector<Picture> shots = test_support::screenshots(dir);
  const std::vector<int> listed = showing(shots, "Potion", 20, 8);
  ASSERT_FALSE(listed.empty());
  const Picture& box = shots[size_t(listed.front())];
  const uint8_t edge = box.at(8, 40);   // the box's left edge
  EXPECT_EQ(box.at(100, 4), edge);
  EXPECT_EQ(box.at(100, 81), edge);
  for (int y = 5; y < 81; ++y) EXPECT_NE(box.at(100, y), edge) << y;
  EXPECT_NE(box.at(100, 3), edge);
}

// The numbers of the simulation's lines: Bo's final HP, the gold and the
// experience share.
struct Simulated {
  int hp = -1, gold = -1, exp = -1;
  std::string outcome;
};

Simulated simulated(const std::string& out) {
  Simulated s;
  const size_t fin = out.find("final 0 hp=");
  if (fin != std::string::npos) s.hp = std::atoi(out.c_str() + fin + 11);
  const size_t o = out.find("outcome=");
  if (o != std::string::npos) {
    s.outcome = out.substr(o + 8, out.find(' ', o) - o - 8);
    const size_t g = out.find("gold=", o), e = out.find("exp=", o);
    if (g != std::string::npos) s.gold = std::atoi(out.c_str() + g + 5);
    if (e != std::string::npos) s.exp = std::atoi(out.c_str() + e + 4);
  }
  return s;
}

TEST(BattlePlayReplay, BoAloneEndsHisSeededBattleAsTheSimulationDoes) {
  for (int seed : {3, 77}) {
    SCOPED_TRACE(seed);
    fixtures::TempDir dir("qnd_bo_seeded");
    Nodes before;
    before.push_back(cmd(108, {n(seed)}));   // seedrandom
    std::vector<fixtures::Lump> lumps = slime_game(std::move(before));
    for (fixtures::Lump& l : lumps)
      if (l.name == "demo.gen") fixtures::set_bsave_word(l.data, kGenStartingHero, 1);
    // A game whose words from 199 on are its own (the starting hero among
    // them): the upgrade would otherwise clear them.
    fixtures::lump_named(lumps, "fixbits.bin").data = fixtures::fixbits_bytes({kFixGenWiped}, 5);
    const Played p = play(dir, lumps, presses({}));
    EXPECT_EQ(p.exit_code, 0) << p.log;
    ASSERT_TRUE(p.found) << p.log;

    const CommandRun sim = run_enginetool(dir.path(), "battle-sim slime.rpgdir 0 " + std::to_string(seed) + " 100");
    ASSERT_EQ(sim.exit_code, 0) << sim.out;
    const Simulated s = simulated(sim.out);
    ASSERT_EQ(s.outcome, "won") << sim.out;
    EXPECT_EQ(p.traced.result, 1);
    EXPECT_EQ(p.traced.hero[0].hp, s.hp) << sim.out;
    EXPECT_EQ(p.traced.money, s.gold) << sim.out;
    EXPECT_EQ(p.traced.hero[0].exp, s.exp) << sim.out;
  }
}

}  // namespace
