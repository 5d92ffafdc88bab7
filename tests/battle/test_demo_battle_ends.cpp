// How the demo game's fights end, from outside, in its shipped active-time
// mode: a fight lost from the formation tester (formation 0 forbids the
// game over: the party is back on the map with Ann at 0 HP), a random fight
// on the meadow's strip lost (formation 8 allows the game over, and the
// game's death script wakes the party at the start: the game goes on) and
// won by Ann alone through her battle menu at a person's pace, and a run
// away with Esc held for 2.5 seconds and past the battle's end, after which
// the held key opens no menu. Map 0's each-step script is swapped for one
// that traces the leader's HP and position; everything else is the demo as
// shipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "support/debug_captions.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

using namespace fixtures::qs;
using test_support::find_text;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1, kF8 = 66, kUp = 72, kDown = 80, kRight = 77, kLeft = 75;
constexpr int kGmapEachStep = 14;
constexpr int kStepTracer = 5;
const std::string kTitle = "QUENDARO demo  -  press a key";

std::vector<fixtures::Lump> traced_demo() {
  fixtures::ScriptSource tracer;
  tracer.id = kStepTracer;
  tracer.name = "meadow step";
  tracer.strings = {"hp", "x", "y"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(tracer.strings);
  // The leader's HP, then the tile the step ends on.
  tracer.root = do_({cmd(466, {n(at[0]), cmd(64, {n(0), n(0), n(0)}), n(at[1]), cmd(43, {n(0)}), n(at[2]),
                               cmd(44, {n(0)})})});
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with({tracer});
  std::string& maps = fixtures::lump_named(lumps, "demo.map").data;
  maps[size_t(kGmapEachStep) * 2] = char(kStepTracer);
  maps[size_t(kGmapEachStep) * 2 + 1] = 0;
  return lumps;
}

int caption_index(const fixtures::TempDir& dir, const std::string& caption) {
  return test_support::debug_menu_row(dir.at("demo.rpgdir"), caption);
}

struct Played {
  std::vector<Picture> shots;
  std::vector<int> hp;   // traced on each step on map 0
  std::vector<std::pair<int, int>> at;   // the tile of each step
  std::string log;
};

Played play(const fixtures::TempDir& dir, const test_support::KeyRecording& keys, int last) {
  Played p;
  test_support::PlayerRun run(dir, {.game = "demo.rpgdir", .options = "-autotest -runfast -print",
                                    .keys = keys.bytes_every_tick(last + 20), .autosnap = 1,
                                    .until_checkpoints = last});
  p.shots = run.frames();

  p.log = run.log;
  for (const std::string& line : test_support::traced_values(run.out)) {
    const size_t at = line.find("hp = ");
    if (at != std::string::npos) p.hp.push_back(std::atoi(line.c_str() + at + 5));
    const size_t x = line.find("x = "), y = line.find("y = ");
    if (x != std::string::npos && y != std::string::npos)
      p.at.emplace_back(std::atoi(line.c_str() + x + 4), std::atoi(line.c_str() + y + 4));
  }
  return p;
}

// The first checkpoint from `from` showing text anywhere; -1 none.
int first_showing(const Played& p, const std::string& text, int from) {
  for (int i = std::max(from, 0); i < int(p.shots.size()); ++i)
    if (!find_text(p.shots[size_t(i)], text).empty()) return i;
  return -1;
}

// Onto the meadow's strip (one step east, three north) and along it, east
// and back, until the random Slime turns up; the tick after the walk.
int walk_the_strip(test_support::KeyRecording& keys, int t) {
  keys.tap(t, kRight);
  t += 8;
  for (int y = fixtures::demo_start_y; y > fixtures::demo_random_strip_y; --y, t += 8) keys.tap(t, kUp);
  for (int i = 0; i < 6; ++i, t += 8) keys.tap(t, i % 4 < 2 ? kRight : kLeft);
  return t;
}

class DemoBattleEnds : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), traced_demo())); }
  fixtures::TempDir dir{"qnd_demo_ends"};
};

// Nobody touches Ann's menu: the Slime bites until she falls, the battle
// ends with no message, and the map is back; a step shows her 0 HP.
TEST_F(DemoBattleEnds, LosingTheTestersSlimeLeavesAnnDownOnTheMap) {
  test_support::KeyRecording keys;
  keys.tap(20, kEnter);
  keys.tap(60, kF8);
  int t = keys.taps(64, kDown, caption_index(dir, "Show/test any battle formation"));
  keys.tap(t + 2, kEnter).tap(t + 8, kEnter);
  const int step = t + 400;
  keys.tap(step, kRight);
  const Played p = play(dir, keys, step + 40);
  ASSERT_FALSE(p.hp.empty()) << p.log;
  EXPECT_EQ(p.hp.back(), 0);
  EXPECT_EQ(first_showing(p, "Found $7!", t), -1);
  EXPECT_EQ(first_showing(p, kTitle, t), -1);
}

// The meadow's Slime, fought at random and lost while nobody touches Ann's
// menu: the game goes on. The death script's box says the party woke up,
// the title never shows, and the next step, from the start, shows Ann at
// her full 20 HP.
TEST_F(DemoBattleEnds, LosingTheRandomSlimeWakesThePartyAtTheStart) {
  test_support::KeyRecording keys;
  keys.tap(20, kEnter);
  const int t = walk_the_strip(keys, 60);
  // Well after seven bites of 3 have felled her; the box, then a step down.
  const int after = t + 1200;
  keys.tap(after, kEnter);
  keys.tap(after + 20, kDown);
  const Played p = play(dir, keys, after + 60);
  const int woke = first_showing(p, "You wake up where you set out,", t);
  EXPECT_GT(woke, t) << p.log;
  EXPECT_LT(woke, after) << "the box came before the key that closes it";
  EXPECT_EQ(first_showing(p, "Found $7!", t), -1) << "lost, not won";
  EXPECT_EQ(first_showing(p, kTitle, t), -1) << "the game is not over";
  ASSERT_FALSE(p.hp.empty()) << p.log;
  EXPECT_EQ(p.hp.back(), 20);
  EXPECT_EQ(p.at.back(), std::make_pair(fixtures::demo_start_x, fixtures::demo_start_y + 1))
      << "the step down from the start";
}

// The meadow's Slime, fought at random by Ann alone through her battle
// menu at a person's pace, a key a second (Enter on Strike, then on the
// Slime): the victory page, then the map, where a step shows her HP above
// 0.
TEST_F(DemoBattleEnds, AnnAloneWinsTheRandomSlimeThroughHerMenu) {
  test_support::KeyRecording keys;
  keys.tap(20, kEnter);
  int t = walk_the_strip(keys, 60);
  constexpr int kASecond = 18;
  for (const int end = t + 600; t < end; t += kASecond) keys.tap(t, kEnter);
  keys.tap(t + 20, kDown);   // off the strip: a step that traces her HP
  const Played p = play(dir, keys, t + 60);
  EXPECT_GT(first_showing(p, "Found $7!", 60), 60) << p.log;
  ASSERT_FALSE(p.hp.empty()) << p.log;
  EXPECT_GT(p.hp.back(), 0);
  EXPECT_EQ(first_showing(p, kTitle, 60), -1);
}

// Esc held from the moment the random Slime appears: after 2.5 seconds of
// holding the party has run; Esc stays down a second more on the map, and
// no menu opens, before or after it is let go.
TEST_F(DemoBattleEnds, EscHeldToRunAwayOpensNoMenuAfterwards) {
  test_support::KeyRecording keys;
  keys.tap(20, kEnter);
  const int t = walk_the_strip(keys, 60);
  // Ticks of the battle's and the map's own length (55 ms), so that the
  // held key's time is the time the player holds it: 2.5 seconds to get
  // away, one more on the map.
  constexpr int kTickMs = 55, kTicksPerSecond = 1000 / kTickMs;
  const int release = t + 35 * kTicksPerSecond / 10;
  keys.hold(t, release, kEsc);
  keys.tick_length(t, release + 60, kTickMs);
  const Played p = play(dir, keys, release + 60);
  EXPECT_EQ(first_showing(p, "Found $7!", t), -1);
  EXPECT_EQ(first_showing(p, kTitle, t), -1);
  // The battle was left: Ann's HP box is gone by the time Esc is let go.
  EXPECT_EQ(first_showing(p, "Ann", release - kTicksPerSecond), -1) << p.log;
  for (const char* caption : {"Items", "Status", "Spells"}) EXPECT_EQ(first_showing(p, caption, t), -1) << caption;
}

}  // namespace
