// The party from outside: enginetool's hero-levels and party-run against
// computations made here from the rules (double precision, ties to even;
// float32 for the elemental combinations).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "support/test_files.h"
#include "support_party_game.h"

namespace {

using namespace party_game;

// ---- The rules, computed independently ----------------------------------------------

long long curve(int level, int a, int b) {
  // Level 99 is answered apart because the formula only comes close there: 99 * 2.78 is 275.22,
  // slightly under the divisor 275.222, and over a wide span that gap would miss b.
  if (level < 0) return 0;
  if (level == 99) return b;
  const double L = level;
  // Both ends become double before the subtraction, which could overflow as int. For 0 to 100 at
  // level 50: 50 * 1.8 = 90, times 100 / 275.222 is 32.7, plus 0.1 is 32.8, so 33.
  return std::llrint(L * (L / 50 + 0.8) * ((double(b) - double(a)) / 275.222) + a + 0.1);
}

long long exp_for(int level, double m) {
  if (level == 0) return 0;
  if (level < 2) return 30;
  double e = 30;
  // Each level builds on the rounded cost of the one before, so the rounding belongs inside the
  // loop and no closed formula would agree. With m = 0.2 the costs run 30, 41, 54, 70, 89 for
  // levels 1 to 5. Once the cap is reached, a positive m keeps it there.
  for (int i = 2; i <= level; ++i) e = std::min(1000000.0, std::nearbyint(e * (m + 1.0) + 5.0));
  return (long long)e;
}

long long total_to(int level, double m) {
  long long t = 0;
  // The sum is wide and not capped here; callers that compare it with the tool's total clamp it to
  // 2147483647 themselves.
  for (int i = 1; i <= level; ++i) t += exp_for(i, m);
  return t;
}

std::string stat_list(int hero, int level, const std::vector<int>& items) {
  std::string out;
  for (int i = 0; i < 12; ++i) {
    long long v = curve(level, zero[size_t(hero)][size_t(i)], top[size_t(hero)][size_t(i)]);
    // Bonuses are added to the finished curve value, so they neither scale with the level nor take
    // part in the rounding.
    for (int item : items) v += item_bonus[size_t(item)][size_t(i)];
    out += (i ? "," : "") + std::to_string(v);
  }
  return out;
}

float blend(const std::vector<float>& values) {
  // The ends may be given in falling order: ramp(a, 1.0, 0.24) is 0 at 1.0, rises to 1 at 0.24 and
  // stays there for smaller a.
  auto ramp = [](double a, double lo, double hi) {
    const double t = (a - lo) / (hi - lo);
    return std::clamp(t, 0.0, 1.0);
  };
  // R and W keep the largest value seen and start below any they can get, so the first number
  // replaces them. P is a product and starts at 1.
  double R = -1, W = -1, P = 1;
  bool any = false, neg = false;
  for (float x : values) {
    if (!std::isfinite(x)) continue;
    any = true;
    neg = neg || x < 0;
    const double a = std::fabs(double(x));
    R = std::max(R, ramp(a, 1.0, 0.24));
    // The weight is 0 up to 0.12, climbs to 1 at 0.24, falls back to 0 at 1, then grows without
    // limit: 2.0 weighs 1.
    const double w = a <= 0.12 ? 0 : a <= 0.24 ? (a - 0.12) / 0.12 : a <= 1 ? (1 - a) / 0.76 : a - 1;
    W = std::max(W, w);
    P *= ramp(a, 0, 0.12);
  }
  if (!any) return 0;
  // A single value comes back nearly unchanged at the marked points: 0.18 gives (1 - 0.88) * 1.5 =
  // 0.18 and 2.0 gives 1 * 2 = 2. Between 0.24 and 1 it bulges: 0.5 has R = W = 0.658, which makes
  // 0.421 * 1.658 = 0.698. One negative value makes the whole result negative.
  return float((neg ? -1 : 1) * (1 - 0.88 * R) * (1 + W) * P);
}

// ---- Running the tool ----------------------------------------------------------------

class PartyTool : public ::testing::Test {
 protected:
  fixtures::TempDir dir{"qnd_party_tool"};
  void SetUp() override { ASSERT_TRUE(write(dir.at("party.rpgdir"))); }

  // Each call overwrites scenario.txt and starts the tool afresh on the same game folder, so a
  // scenario has to build up the party it needs by itself.
  CommandRun run(const std::string& scenario) {
    fixtures::write_file_bytes(dir.at("scenario.txt"), scenario);
    return run_enginetool(dir.path(), "party-run party.rpgdir scenario.txt");
  }
  std::string log() { return fixtures::read_file_bytes(dir.at("g_debug.txt")); }
  // The lines of out from the one that starts with `from` on.
  static std::string after(const std::string& out, const std::string& from) {
    // The result runs to the end of the output, not to the next command, so a line found in it may
    // come from a later section. Without a match it is empty, and searches in it then fail.
    const size_t at = out.find(from);
    return at == std::string::npos ? "" : out.substr(at);
  }
};

// Each of lines starts a line of out.
void expect_lines(const std::string& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // The added line break lets the first line match as well. Lines are matched by their beginning
    // and in any order, so "lev=1" without a following space would also accept lev=10.
    const std::string whole = "\n" + out;
    EXPECT_NE(whole.find("\n" + line), std::string::npos) << line << "\n--- in ---\n" << out;
  }
}

TEST_F(PartyTool, HeroLevelsFollowTheCurves) {
  for (const char* mult : {"0.1", "0.2", "1.5", "9"}) {
    CommandRun r = run_enginetool(dir.path(), std::string("hero-levels party.rpgdir 2 ") + mult);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const double m = std::stod(mult);
    expect_lines(r.out, {"hero=2", "name=Cara", std::string("exp_mult=") + mult});
    // Every level from 0 to 99 is compared, so a rounding slip in one step shows in that level's
    // cost and in the totals after it.
    for (int L = 0; L <= 99; ++L)
      expect_lines(r.out, {"level=" + std::to_string(L) + " exp=" + std::to_string(exp_for(L, m)) +
                           " total=" + std::to_string(std::min<long long>(total_to(L, m), 2147483647)) +
                           " stats=" + stat_list(2, L, {})});
  }
  // The multiplier of 9 reaches the cap: it stays there.
  CommandRun capped = run_enginetool(dir.path(), "hero-levels party.rpgdir 2 9");
  // With 9 the costs are 30, 305, 3055, 30555, 305555 and from level 6 on the cap, so the total at
  // level 99 is 339500 + 94 * 1000000 = 94339500.
  expect_lines(capped.out, {"level=99 exp=1000000 total=" + std::to_string(std::min<long long>(
                                                                total_to(99, 9), 2147483647)) +
                                " stats=" + stat_list(2, 99, {})});
  // With no multiplier on the command line the tool falls back on the hero's own, which is 0.2
  // here.
  CommandRun own = run_enginetool(dir.path(), "hero-levels party.rpgdir 0");
  expect_lines(own.out, {"exp_mult=0.2", "level=2 exp=41 total=71 stats=" + stat_list(0, 2, {})});
  EXPECT_EQ(run_enginetool(dir.path(), "hero-levels party.rpgdir 4").exit_code, 1);
}

TEST_F(PartyTool, ExperienceRaisesLevelsAndIsShared) {
  // The 100 points pay 41 for level 2 and 54 for level 3, which leaves 5 towards the 70 of level
  // 4: hence lev=3, exp=5 and gain=2.
  CommandRun r = run("show\nexp 0 100\nshow\naddhero 1 1 1\nshare 100\nshow\ngen 177 16384\nshare 100\nshow\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The new game: hero 0 at its default level 1 fired the add-hero script.
  expect_lines(r.out, {"trigger add hero script=5 slot=0 hero ID=0 loading=0",
                       "slot 0 id=0 lev=1 exp=0 next=41 gain=0 cur=" + stat_list(0, 1, {0}) +
                           " max=" + stat_list(0, 1, {0}) + " equip=0,-1,-1,-1,-1",
                       "exp=-1",
                       "slot 0 id=0 lev=3 exp=5 next=70 gain=2 cur=" + stat_list(0, 3, {0}) +
                           " max=" + stat_list(0, 3, {0}) + " equip=0,-1,-1,-1,-1"});
  // Two living heroes share 100: 50 each; with option bit 30 each takes 100.
  const std::string shared = after(r.out, "share=");
  expect_lines(shared, {"share=50", "share=100"});
  // Hero 1 at level 1 needs exp_for(2, 1.5) = 80: 50 leaves it there.
  expect_lines(after(r.out, "share=50"),
               {"slot 1 id=1 lev=1 exp=50 next=" + std::to_string(exp_for(2, 1.5)) + " gain=0"});
  // Hero 1 now has 50 + 100 = 150 points; 80 of them pay for level 2 and 70 stay, short of the 205
  // for level 3. The gain counts levels from the latest award alone.
  expect_lines(after(r.out, "share=100"),
               {"slot 1 id=1 lev=2 exp=70 next=" + std::to_string(exp_for(3, 1.5)) + " gain=1"});
  // Hero 0: 5 + 50 at level 3 (next 70) stays level 3.
  expect_lines(after(r.out, "share=50"), {"slot 0 id=0 lev=3 exp=55 next=70 gain=0"});
  // Then 100 more: 155 - 70 = 85 at level 4 (next exp_for(5)).
  const long long next5 = exp_for(5, 0.2);
  // Level 5 costs 89, so 85 points stop at level 4. Checking this against exp_for makes a change
  // of the rule show here, not only in the tool's output.
  const int lev = 85 >= next5 ? 5 : 4;
  EXPECT_EQ(lev, 4);
  expect_lines(after(r.out, "share=100"),
               {"slot 0 id=0 lev=4 exp=85 next=" + std::to_string(next5) + " gain=1"});
}

TEST_F(PartyTool, TotalExperienceMovesStatsBothWays) {
  // Totals include the 30 of level 1, although a new hero shows exp=0 at that level. So
  // total_to(10) is exactly level 10 with nothing over, and total_to(5) + 3 is level 5 with exp=3.
  const long long t10 = total_to(10, 0.2), t11 = total_to(11, 0.2), t5 = total_to(5, 0.2);
  CommandRun r = run("totalexp 0 " + std::to_string(t10) + "\nshow\nexp 0 " +
                     std::to_string(t11 - t10) + "\nshow\ntotalexp 0 " + std::to_string(t5 + 3) +
                     "\nshow\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  expect_lines(r.out, {"totalexp=" + std::to_string(t10),
                       "slot 0 id=0 lev=10 exp=0 next=" + std::to_string(exp_for(11, 0.2)) +
                           " gain=9 cur=" + stat_list(0, 10, {0}) + " max=" + stat_list(0, 10, {0}) +
                           " equip=0,-1,-1,-1,-1"});
  // Tag check 5..10 of hero 0 (tag 14): on at level 10, off at 11.
  const std::string at10 = after(r.out, "totalexp=");
  const std::string at11 = after(r.out, "exp=-1");
  // Each search is cut off at the answer of the next command, or it would also find tags listed by
  // a later show. The line break after the number keeps longer numbers that begin with 14 from
  // matching.
  EXPECT_NE(at10.substr(0, at10.find("exp=-1")).find("tag 14\n"), std::string::npos) << r.out;
  EXPECT_EQ(at11.substr(0, at11.find("totalexp=")).find("tag 14\n"), std::string::npos) << r.out;
  // Back down to level 5: the stats are those of level 5, not raised.
  expect_lines(after(r.out, "totalexp=" + std::to_string(t5 + 3)),
               {"slot 0 id=0 lev=5 exp=3 next=" + std::to_string(exp_for(6, 0.2)) +
                " gain=-6 cur=" + stat_list(0, 5, {0}) + " max=" + stat_list(0, 5, {0})});
}

TEST_F(PartyTool, PartyChanges) {
  struct Case {
    const char* what;
    std::string scenario;
    std::vector<std::string> lines;
  };
  // addhero answers with the id of the hero who joined, or -1 for a refusal. In the first case
  // hero 0 leaves before hero 1 joins, so the average is that of slots 1 and 2 alone, and the tie
  // at 6.5 goes to the even 6.
  const std::vector<Case> cases = {
      {"average level 6.5 rounds to 6",
       "addhero 2 1 -1\naddhero 3 2 -1\ndeletehero 0\naddhero 1 0 -1\nshow\n",
       {"addhero=2", "addhero=3", "trigger delete hero script=6 slot=0 hero ID=0",
        "trigger add hero script=5 slot=0 hero ID=1 loading=0", "slot 0 id=1 lev=6 exp=0"}},
      {"a swap into an empty reserve slot fires one move",
       "swap 0 5\nshow\n",
       {"trigger move hero script=7 slot=5 previous slot=0", "slot 5 id=0 lev=1"}},
      {"deleting the only active hero pulls the reserve in",
       "addhero 1 7 1\ndeletehero 0\nshow\n",
       {"trigger delete hero script=6 slot=0 hero ID=0",
        "trigger move hero script=7 slot=0 previous slot=7", "slot 0 id=1 lev=1"}},
      {"the last active hero swapped out comes straight back", "swapout 0\nshow\n",
       {"swapout=0", "slot 0 id=0 lev=1"}},
      {"swapping in and locking by text box",
       "addhero 1 9 1\ntextbox 0 2 -2\nshow\n",
       {"trigger move hero script=7 slot=1 previous slot=9", "slot 1 id=1"}},
      {"a hero above the last definition joins no party that has one", "addhero 9 1 -1\nshow\n",
       {"addhero=-1"}},
      {"a slot outside the party is refused", "addhero 1 41 1\n", {"addhero=-1"}},
      {"an empty party takes hero 0 instead", "deletehero 0\naddhero 9 3 -1\nshow\n",
       {"addhero=0", "slot 3 id=0 lev=1"}},
  };
  for (const Case& c : cases) {
    CommandRun r = run(c.scenario);
    ASSERT_EQ(r.exit_code, 0) << c.what << "\n" << r.out;
    expect_lines(r.out, c.lines);
    // The case is picked by the words of its description, so rewording that text would silently
    // switch this check off. The search starts at 1 to step over the move found first; a second
    // one would mean the empty slot had been reported as moving too.
    if (std::string(c.what).find("one move") != std::string::npos) {
      const std::string moved = after(r.out, "trigger move");
      EXPECT_EQ(moved.find("trigger move", 1), std::string::npos) << r.out;
    }
  }
  // These scenarios are run again on their own so that the log can be read straight after the
  // refusal it should explain.
  CommandRun unknown = run("addhero 9 1 -1\n");
  EXPECT_NE(log().find("Can't add hero 9, no such hero!"), std::string::npos);
  CommandRun out_of_range = run("addhero 1 41 1\n");
  EXPECT_NE(log().find("addhero: party slot 41 is out of range"), std::string::npos);
}

TEST_F(PartyTool, TextBoxRefusals) {
  // The numbers stand for a hero id plus one, with the sign choosing the action: -1 in the first
  // place removes hero 0, and -4 in the last names hero 3. A 0 asks for nothing.
  CommandRun last = run("textbox -1 0 0\nshow\n");
  expect_lines(last.out, {"textbox=ok", "slot 0 id=0"});
  EXPECT_NE(log().find("Couldn't remove hero ID 0 from party: only one hero left"), std::string::npos);
  CommandRun absent = run("textbox 0 0 -4\n");
  EXPECT_NE(log().find("Couldn't find hero with ID 3 in the party"), std::string::npos);
  CommandRun removed = run("addhero 1 1 1\ntextbox -1 0 0\nshow\n");
  // Once a second hero is there the removal goes through, and the hero left behind stays in slot 1
  // instead of moving up.
  expect_lines(removed.out, {"trigger delete hero script=6 slot=0 hero ID=0", "slot 1 id=1"});
  EXPECT_EQ(removed.out.find("slot 0 id="), std::string::npos) << removed.out;
}

TEST_F(PartyTool, InventoryStacksAndCaptions) {
  struct Case {
    const char* what;
    std::string scenario;
    std::vector<std::string> lines;
  };
  const std::string potion = "Potion  ";
  // Stacks hold 99 unless gen(193) or the item says otherwise. In the first case 149 splits into
  // 99 and 50, one is used, and the 5 new ones top up slot 0 before 4 go to slot 1, giving 54. In
  // the captions the text "\\199" is a backslash, a 1 and then the count 99.
  const std::vector<Case> cases = {
      {"98 + 50, then 5", "getitem 1 149\nconsume 0\ngetitem 1 5\nshow\n",
       {"getitem=-1", "inv 0 item=1 count=99 caption=" + potion + "\\199",
        "inv 1 item=1 count=54 caption=" + potion + "\\154"}},
      {"250 into an empty inventory", "getitem 1 250\nshow\n",
       {"inv 0 item=1 count=99", "inv 1 item=1 count=99", "inv 2 item=1 count=52"}},
      {"deplete 5 from 3 and 4", "getitem 6 8\nconsume 0\ndeplete 6 5\nshow\n",
       {"deplete=2", "inv 1 item=6 count=2 caption=Herb    \\1 2"}},
      {"a stack size below 1 holds one", "gen 193 0\ngetitem 1 2\nshow\n",
       {"inv 0 item=1 count=1", "inv 1 item=1 count=1"}},
      {"count 1 shown as spaces", "gen 227 1\ngetitem 2 1\ngetitem 7 12\nshow\n",
       {"inv 0 item=2 count=1 caption=Sword      ", "inv 1 item=7 count=12 caption=Broadsword\\112"}},
      {"three slots with gen(85) 2", "gen 85 2\ngetitem 1 297\ngetitem 2 1\n",
       {"getitem=-1", "getitem=0"}},
      {"six slots with gen(85) 3", "gen 85 3\ngetitem 1 594\ngetitem 2 1\n",
       {"getitem=-1", "getitem=0"}},
      {"600 slots with gen(85) 0", "getitem 1 59400\ngetitem 2 1\n", {"getitem=-1", "getitem=0"}},
  };
  for (const Case& c : cases) {
    CommandRun r = run(c.scenario);
    ASSERT_EQ(r.exit_code, 0) << c.what << "\n" << r.out;
    expect_lines(r.out, c.lines);
  }
  // The setting is the number of the last slot, and slots come in threes: 2 is accepted as three
  // slots, 3 is raised to 5 for six, and 700 comes down to 599 for 600. That is why 297, 594 and
  // 59400 potions fill the inventories above.
  CommandRun six = run("gen 85 3\nshow\n");
  EXPECT_NE(log().find("Invalid max inventory slot 3, changing to 5"), std::string::npos);
  CommandRun many = run("gen 85 700\nshow\n");
  EXPECT_NE(log().find("Invalid max inventory slot 700, changing to 599"), std::string::npos);
  CommandRun full = run("gen 85 2\ngetitem 1 297\ngetitem 5 2\n");
  EXPECT_NE(log().find("Didn't have room for Gemx2"), std::string::npos);
}

TEST_F(PartyTool, SortMethods) {
  // Items 5, 2, 5, 1 (the Gem stacks one to a slot) with a gap before them.
  const std::string fill = "getitem 6 1\ngetitem 5 1\ngetitem 2 1\ngetitem 5 1\ngetitem 1 1\ndeplete 6 1\n";
  auto order = [](const std::string& out) {
    std::string items;
    for (size_t at = out.find("inv "); at != std::string::npos; at = out.find("inv ", at + 1)) {
      const size_t i = out.find("item=", at) + 5;
      items += out.substr(i, out.find(' ', i) - i) + " ";
    }
    return items;
  };
  struct Case {
    int method;
    std::string sorted;
  };
  // Keys by kind: Gem 30 (teaches, unsellable), Sword 42, Potion 0 + 1.
  // By where usable: Gem 1, Sword 3, Potion 2. By caption: Gem, Potion, Sword.
  for (const Case& c : std::vector<Case>{{0, "1 5 5 2 "}, {1, "5 5 1 2 "}, {2, "5 5 1 2 "},
                                          {3, "1 2 5 5 "}, {7, "5 2 5 1 "}}) {
    // The second compact works on a list already in order. Its sound is 4 where the first one's is
    // 3, and that is how the test tells whether anything moved.
    CommandRun r = run("gen 190 " + std::to_string(c.method) + "\n" + fill + "compact\nshow\ncompact\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string shown = after(r.out, "compact=ok");
    // Methods 1 and 2 use different keys but agree on these items. Method 3 follows the item
    // number, and method 7 closes the gap without sorting.
    EXPECT_EQ(order(shown), c.sorted) << "method " << c.method << "\n" << r.out;
    // Something moved the first time (at least the gap); nothing the second.
    EXPECT_EQ(shown.find("sound=3\n"), std::string::npos);
    EXPECT_NE(r.out.find("sound=3\ncompact=ok"), std::string::npos) << r.out;
    EXPECT_NE(r.out.rfind("sound=4\ncompact=ok"), std::string::npos) << r.out;
  }
}

TEST_F(PartyTool, EquipmentKeepsTheDefaultWeaponOutOfTheInventory) {
  // The third number of unequip decides about the default weapon: with 0 the hand stays empty,
  // with 1 the Stick, item 0, comes back. The Sword has to be in the inventory before it can be
  // equipped.
  CommandRun r = run(
      "unequip 0 0 0 0\nshow\nequip 0 0 0\nshow\ngetitem 2 1\nequip 2 0 0\nshow\n"
      "unequip 0 0 1 0\nshow\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  expect_lines(r.out, {"unequip=-1", "equip=-1"});
  // Nothing of the Stick ever enters the inventory.
  EXPECT_EQ(r.out.find("item=0 "), std::string::npos) << r.out;
  expect_lines(after(r.out, "unequip=-1"), {"slot 0 id=0 lev=1 exp=0 next=41 gain=0 cur=" +
                                                stat_list(0, 1, {}) + " max=" + stat_list(0, 1, {}) +
                                                " equip=-1,-1,-1,-1,-1"});
  const std::string sword = after(r.out, "getitem=-1");
  expect_lines(sword, {"equip=-1", "slot 0 id=0 lev=1 exp=0 next=41 gain=0 cur=" +
                                       stat_list(0, 1, {2}) + " max=" + stat_list(0, 1, {2}) +
                                       " equip=2,-1,-1,-1,-1",
                       "tag 62", "tag 63", "tag 64"});
  // The Sword returns to the inventory while the Stick goes straight into the hand.
  expect_lines(after(sword, "unequip=-1"), {"inv 0 item=2 count=1"});
  EXPECT_NE(after(sword, "unequip=-1").find(" equip=0,-1,-1,-1,-1\n"), std::string::npos) << r.out;
}

TEST_F(PartyTool, AFullInventoryRefusesTheSwapOfEquipment) {
  // Three slots are filled by two Broadswords in one stack and two stacks of 99 potions. Equipping
  // one Broadsword leaves the other in its slot, so there is no place for the Sword; with a single
  // Broadsword its slot would have come free. The Sword is equipped before the limit is lowered.
  CommandRun r = run(
      "getitem 2 1\nequip 2 0 0\ngen 85 2\ngetitem 7 2\ngetitem 1 198\nshow\nequip 7 0 0\nshow\n"
      "unequip 0 0 0 -1\nshow\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string before = after(r.out, "getitem=-1\ngetitem=-1\n");
  const std::string refused = after(r.out, "equip=0\n");
  ASSERT_FALSE(refused.empty()) << r.out;
  const std::string shown_before = before.substr(0, before.find("equip=0\n"));
  // The 8 skips the answer "equip=0" and its line break. Comparing the two listings whole shows
  // that a refused swap changes neither the hero nor the inventory.
  const std::string shown_after = refused.substr(8, refused.find("unequip=") - 8);
  EXPECT_EQ(shown_before.substr(shown_before.find("slot 0")), shown_after) << r.out;
  EXPECT_NE(log().find("Failed attempt to unequip Sword and equip Broadsword (No room in inventory)"),
            std::string::npos);
  // Forced, the Sword is dropped.
  EXPECT_NE(after(r.out, "unequip=-1").find(" equip=-1,-1,-1,-1,-1\n"), std::string::npos) << r.out;
  EXPECT_NE(log().find("Returning Sword to inventory failed (force=-1)"), std::string::npos);
}

TEST_F(PartyTool, AutomaticTags) {
  CommandRun r = run(
      "show\naddhero 1 7 1\nshow\ngetitem 2 1\nequip 2 0 0\nswap 0 5\nswapin 7\nshow\n"
      "deletehero 5\nshow\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Collects the tag numbers listed between two answers, in the order printed. The lists are
  // compared whole, so a tag that is on by mistake fails the test too, which expect_lines would
  // not notice.
  auto tags_between = [&](const std::string& from, const std::string& to) {
    std::string part = after(r.out, from);
    part = part.substr(0, to.empty() ? std::string::npos : part.find(to, 1));
    std::vector<int> tags;
    for (size_t at = part.find("tag "); at != std::string::npos; at = part.find("tag ", at + 1))
      tags.push_back(std::stoi(part.substr(at + 4)));
    return tags;
  };
  // Hero 0 alone: have, alive, leader, active.
  EXPECT_EQ(tags_between("slot 0", "addhero="), (std::vector<int>{10, 11, 12, 13}));
  // Hero 1 in reserve slot 7: have and alive only.
  EXPECT_EQ(tags_between("addhero=1", "getitem="), (std::vector<int>{10, 11, 12, 13, 20, 21}));
  // Hero 0 (with the Sword) in reserve slot 5, hero 1 leads: the Sword is
  // had and equipped, not actively.
  EXPECT_EQ(tags_between("swapin=", "deletehero="),
            (std::vector<int>{10, 11, 20, 21, 22, 23, 62, 63}));
  // A deleted hero's slot still lists the Sword.
  EXPECT_EQ(tags_between("deletehero=", ""), (std::vector<int>{20, 21, 22, 23, 62, 63}));
}

TEST_F(PartyTool, ElementalResistances) {
  CommandRun r = run(
      "show\naddhero 1 1 1\ngetitem 3 1\nequip 3 1 1\ngetitem 4 1\nequip 4 0 2\nshow\n"
      "gen 88 1\nshow\ngen 88 2\nshow\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto elem = [](const std::string& out, int slot, int k) {
    const std::string key = "elem " + std::to_string(slot) + " " + std::to_string(k) + "=";
    const size_t at = out.find(key);
    // NaN equals nothing, itself included, so a missing line fails the comparison and cannot pass
    // for a resistance of 0.
    return at == std::string::npos ? std::nanf("") : std::stof(out.substr(at + key.size()));
  };
  // Method 0, one value each (the Stick's 1.0 changes nothing).
  const std::string alone = r.out.substr(0, r.out.find("addhero="));
  for (int k = 0; k < kElements; ++k)
    EXPECT_EQ(elem(alone, 0, k), blend({elementals[0][size_t(k)]})) << k;
  EXPECT_NEAR(elem(alone, 0, 0), 0.698, 0.0005);
  EXPECT_EQ(elem(alone, 0, 1), 0.18f);
  EXPECT_EQ(elem(alone, 0, 2), 2.0f);
  EXPECT_EQ(elem(alone, 0, 3), 0.0f);
  EXPECT_EQ(elem(alone, 0, 4), -1.0f);
  // The two answers to gen split the output into the listings for methods 0, 1 and 2. The first
  // part starts at addhero so that the listing from before the equipment changes is left out.
  const size_t g1 = r.out.find("gen=ok\n"), g2 = r.out.find("gen=ok\n", g1 + 1);
  const std::string m0 = r.out.substr(r.out.find("addhero="), g1 - r.out.find("addhero="));
  const std::string m1 = r.out.substr(g1, g2 - g1), m2 = r.out.substr(g2);
  // A hero at 1.0 with a 0.24 shield: 0.24; the empty slots change nothing.
  EXPECT_EQ(elem(m0, 1, 0), blend({1.0f, 0.24f}));
  // The 0.24 sets both maxima to 1 and the hero's 1.0 adds nothing: (1 - 0.88) * (1 + 1) = 0.24.
  EXPECT_NEAR(elem(m0, 1, 0), 0.24, 1e-6);
  EXPECT_EQ(elem(m0, 1, 1), 1.0f);
  // Method 1: 2.0 and -0.5 give -1.0.
  EXPECT_EQ(elem(m1, 0, 2), -1.0f);
  // Method 2: 0.5 and 0.5 give 0.0.
  EXPECT_EQ(elem(m2, 0, 0), 0.0f);
  // The distances from 1 are added up first and the 1 last; another order could round differently
  // in float and break the exact comparison.
  EXPECT_EQ(elem(m2, 1, 0), 1.0f + ((1.0f - 1.0f) + (0.24f - 1.0f)));   // summed in float
}

TEST_F(PartyTool, SpellsAndInns) {
  CommandRun r = run("trylearn 0 8\ntrylearn 0 8\ntrylearn 0 4\ntrylearn 5 8\ninn 0\ninn -1\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The answers are matched as one block, which also proves their order: the first lesson
  // succeeds, and repeating it does not.
  EXPECT_NE(r.out.find("trylearn=-1\ntrylearn=0\ntrylearn=0\ntrylearn=0\ninn=ok\ninn=ok\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(log().find("trylearn fail on empty party slot 5"), std::string::npos);
  // A command the tool does not know ends the run with an error code instead of being skipped.
  EXPECT_EQ(run("frobnicate 1\n").exit_code, 1);
}

}  // namespace
