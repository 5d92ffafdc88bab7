// The demo game's Slime fought from outside in both ways a fight starts:
// from the debug menu's formation tester ("Show/test any battle formation",
// 0: Slime) on the map, and from a new-game script's `fightformation`; in
// the demo's own active-time mode, where the meters keep running while
// Ann's menu is open (general data 101 bit 13 off, as shipped), and with
// bit 13 on, where every menu and the aiming hold the battle. Ann wins by
// Strike alone (Enter pressed every few ticks), and by Fire and Strike
// (rounds of keys that choose Fire from her Magic list, then Strike). The
// checkpoints show the 10 of each hit over the Slime and the victory page;
// the script traces the result, Ann's MP and her experience.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/script_assembler.h"
#include "support/debug_captions.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

using namespace fixtures::qs;
using test_support::find_text;
using test_support::TextAt;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1, kF8 = 66, kDown = 80, kRight = 77;
constexpr int kGenOptionBits = 101;   // bit 13: battles wait on every menu and the aiming
constexpr int kPauseBit = 1 << 13;

enum class Start { tester, script };
enum class Keys { strike, fire_then_strike };

const char* name_of(Keys k) { return k == Keys::strike ? "Strike" : "Fire and Strike"; }

// The demo, with bit 13 as asked; with `script`, a new-game script that
// fights formation 0 and traces 4242, the result, Ann's MP and the
// experience she gained, then ends the game.
std::vector<fixtures::Lump> demo(bool pause_on_menus, Start start) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  std::string& general = fixtures::lump_named(lumps, "demo.gen").data;
  const int bits = fixtures::bsave_word(general, kGenOptionBits);
  fixtures::set_bsave_word(general, kGenOptionBits, pause_on_menus ? bits | kPauseBit : bits & ~kPauseBit);
  if (start == Start::script) {
    Nodes body;
    body.push_back(writeglobal(n(11), cmd(269, {n(0)})));   // experience
    body.push_back(writeglobal(n(1), cmd(16, {n(0)})));     // fightformation 0
    trace_number(body, n(4242));
    trace_number(body, readglobal(n(1)));
    trace_number(body, cmd(64, {n(0), n(1), n(0)}));        // MP
    trace_number(body, sub(cmd(269, {n(0)}), readglobal(n(11))));
    body.push_back(cmd(73));   // gameover
    fixtures::set_new_game_script(lumps, std::move(body));
  }
  return lumps;
}

int caption_index(const fixtures::TempDir& dir, const std::string& caption) {
  return test_support::debug_menu_row(dir.at("demo.rpgdir"), caption);
}

// Keys from tick t to `until`: Enter every 6 ticks (Strike, her menu's
// first entry, then the Slime), or rounds of 30 ticks that first clear any
// open list (Esc twice: out of a list, out of the menu, which opens again)
// and then choose Magic, Fire and the Slime, every other round Strike. A
// round that meets no open menu does nothing.
void fight_keys(test_support::KeyRecording& keys, int t, int until, Keys how) {
  if (how == Keys::strike) {
    for (; t < until; t += 6) keys.tap(t, kEnter);
    return;
  }
  for (int round = 0; t < until; ++round, t += 30) {
    keys.tap(t, kEsc).tap(t + 3, kEsc);
    if (round % 2 == 0) keys.tap(t + 6, kDown).tap(t + 9, kEnter).tap(t + 12, kRight).tap(t + 15, kEnter).tap(t + 18, kEnter);
    else keys.tap(t + 6, kEnter).tap(t + 9, kEnter);
  }
}

struct Fought {
  std::vector<Picture> shots;
  std::string log;
  int battle_from = 0;
  std::vector<int> traced;   // after "4242": result, MP, experience
};

Fought fight(Start start, bool pause_on_menus, Keys how) {
  Fought f;
  fixtures::TempDir dir("qnd_demo_slime");
  EXPECT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), demo(pause_on_menus, start)));
  test_support::KeyRecording keys;
  keys.tap(20, kEnter);
  int t = 60;
  if (start == Start::tester) {
    keys.tap(t, kF8);
    t = keys.taps(t + 4, kDown, caption_index(dir, "Show/test any battle formation"));
    keys.tap(t + 2, kEnter);
    keys.tap(t + 8, kEnter);   // "0: Slime"
    t += 10;
  }
  f.battle_from = t;
  const int last = t + 420;
  fight_keys(keys, t + 10, last - 60, how);
  test_support::PlayerRun run(dir, {.game = "demo.rpgdir", .options = "-autotest -runfast",
                                    .keys = keys.bytes_every_tick(last + 20), .autosnap = 1,
                                    .until_checkpoints = last});
  f.shots = run.frames();
  f.log = run.log;
  const std::vector<std::string> traces = test_support::traces(run.log);
  for (size_t i = 0; i < traces.size(); ++i)
    if (traces[i] == "4242")
      for (size_t k = i + 1; k < traces.size() && k < i + 4; ++k) f.traced.push_back(std::atoi(traces[k].c_str()));
  return f;
}

// Checkpoints showing the 10 of a hit over the Slime (on the enemies' side
// of the field), and the first showing the victory page's money line.
struct Seen {
  int hits = 0, victory = -1, fire_listed = -1;
};

Seen seen(const Fought& f) {
  Seen s;
  for (int i = f.battle_from; i < int(f.shots.size()); ++i) {
    const Picture& shot = f.shots[size_t(i)];
    for (const TextAt& t : find_text(shot, "10"))
      if (t.x < 160 && t.y > 60) ++s.hits;
    if (s.victory < 0 && !find_text(shot, "Found $7!").empty()) s.victory = i;
    for (const TextAt& t : find_text(shot, "Fire"))
      if (s.fire_listed < 0 && t.x == 120 && t.y == 8) s.fire_listed = i;
  }
  return s;
}

TEST(DemoBattleModes, TheSlimeFallsToStrikeAndToFireInBothModesFromTheTester) {
  for (bool pause : {false, true})
    for (Keys how : {Keys::strike, Keys::fire_then_strike}) {
      SCOPED_TRACE(std::string(name_of(how)) + (pause ? ", bit 13 on" : ", bit 13 off"));
      const Fought f = fight(Start::tester, pause, how);
      ASSERT_GT(f.shots.size(), size_t(f.battle_from + 300)) << f.log;
      const Seen s = seen(f);
      // Three hits of 10 fell the Slime's 30; each shows for several ticks.
      EXPECT_GE(s.hits, 3 * 5);
      EXPECT_GT(s.victory, f.battle_from);
      if (how == Keys::fire_then_strike) {
        EXPECT_GT(s.fire_listed, f.battle_from);
        EXPECT_LT(s.fire_listed, s.victory);
      }
      // The tester returns to the map: the last checkpoint is no battle and
      // no title.
      EXPECT_TRUE(find_text(f.shots.back(), "Found $7!").empty());
      EXPECT_TRUE(find_text(f.shots.back(), "QUENDARO demo  -  press a key").empty());
    }
}

TEST(DemoBattleModes, TheSlimeFallsToStrikeAndToFireInBothModesFromAScript) {
  for (bool pause : {false, true})
    for (Keys how : {Keys::strike, Keys::fire_then_strike}) {
      SCOPED_TRACE(std::string(name_of(how)) + (pause ? ", bit 13 on" : ", bit 13 off"));
      const Fought f = fight(Start::script, pause, how);
      ASSERT_EQ(f.traced.size(), 3u) << f.log;
      EXPECT_EQ(f.traced[0], 1);   // won
      // Strike costs nothing; each Fire 5 of her 10 MP.
      if (how == Keys::strike) EXPECT_EQ(f.traced[1], 10);
      else EXPECT_LT(f.traced[1], 10);
      EXPECT_EQ(f.traced[2], 10);   // the Slime's experience, hers alone
      const Seen s = seen(f);
      EXPECT_GE(s.hits, 3 * 5);
      EXPECT_GT(s.victory, f.battle_from);
    }
}

}  // namespace
