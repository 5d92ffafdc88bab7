// The demo game toured from outside as a new player would: walk east to the
// market's keeper, take the starting gold, buy a Potion, look at the hire
// list and leave; through
// the door to the cellar, onto its harm tile, then to the innkeeper, pay and
// rest. Map 1's each-step script is swapped for one that traces the
// leader's HP and the money, so that the harm and the inn show as numbers;
// everything else is the demo as shipped. The run's log must have no error
// lines once the market and the inn have been used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

using namespace fixtures::qs;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1, kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr int kMapWords = 382, kGmapEachStep = 14;
constexpr int kStepTracer = 5;

// The demo with map 1's each-step script tracing "hp = H, money = M".
std::vector<fixtures::Lump> traced_demo() {
  fixtures::ScriptSource tracer;
  tracer.id = kStepTracer;
  tracer.name = "cellar step";
  tracer.strings = {"hp", "money"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(tracer.strings);
  tracer.root = do_({cmd(466, {n(at[0]), cmd(64, {n(0), n(0), n(0)}), n(at[1]), cmd(249)})});
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with({tracer});
  std::string& maps = fixtures::lump_named(lumps, "demo.map").data;
  const size_t word = size_t(kMapWords + kGmapEachStep) * 2;
  maps[word] = char(kStepTracer);
  maps[word + 1] = 0;
  return lumps;
}

struct Tour {
  test_support::KeyRecording keys;
  int t = 60;   // the map is up by then
  void step(uint8_t key, int count = 1) {
    for (int i = 0; i < count; ++i, t += 8) keys.tap(t, key);
  }
  void press(uint8_t key, int wait = 10) {
    keys.tap(t, key);
    t += wait;
  }
};

std::vector<std::string> values_of(const std::string& out, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& line : test_support::traced_values(out)) {
    const size_t at = line.find(name + " = ");
    if (at != std::string::npos) found.push_back(line.substr(at + name.size() + 3, line.find(',', at) - at - name.size() - 3));
  }
  return found;
}

TEST(DemoTourReplay, MarketHarmTileAndInnWithoutErrors) {
  fixtures::TempDir dir("qnd_demo_tour");
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), traced_demo()));
  Tour tour;
  tour.keys.tap(20, kEnter);
  // East along the starting row to below the market's keeper; face it.
  tour.step(kRight, fixtures::demo_merchant_x - fixtures::demo_start_x);
  tour.press(kUp);
  const int market_from = tour.t;
  tour.press(kEnter);   // "Here, 20 gold to start you off."
  tour.press(kEnter);   // "Welcome to the market!"
  tour.press(kEnter);   // the market opens: Buy
  tour.press(kEnter);   // the Potion (10 gold)
  tour.press(kEnter);   // bought
  tour.press(kEsc);     // back to the market's menu
  tour.press(kDown);
  tour.press(kDown);
  const int hire_from = tour.t;
  tour.press(kEnter, 20);   // Hire: Cid
  tour.press(kEsc);
  tour.press(kEsc, 20);
  // On east to the row's end, down to the path and through the door.
  tour.step(kRight, 19 - fixtures::demo_merchant_x);
  tour.step(kDown, 3);
  tour.step(kRight);
  tour.t += 30;
  // The cellar: onto its harm tile, then up and left to the innkeeper.
  tour.step(kRight);
  tour.step(kDown);
  tour.step(kUp, 3);
  tour.step(kLeft, 2);   // the second only turns to face the innkeeper
  tour.press(kEnter);    // "Rest at the inn?"
  const int inn_from = tour.t;
  tour.press(kEnter, 20);   // the inn: "THE INN COSTS $10", Pay
  tour.press(kEnter, 40);   // pay and rest
  tour.step(kDown, 2);      // steps that trace the rested HP (the chaser may be in the way of one)
  const int last = tour.t + 30;
  test_support::PlayerRun run(dir, {.game = "demo.rpgdir", .options = "-autotest -runfast -print",
                                    .keys = tour.keys.bytes_every_tick(last + 20), .autosnap = 1,
                                    .until_checkpoints = last});
  const std::vector<Picture> shots = run.frames();
  ASSERT_GE(int(shots.size()), last) << run.log;

  auto shown = [&](const std::string& text, int from, int to) {
    for (int i = from; i < to && i < int(shots.size()); ++i)
      if (!test_support::find_text(shots[size_t(i)], text).empty()) return true;
    return false;
  };
  EXPECT_TRUE(shown("Here, 20 gold to start you off.", market_from, market_from + 20));
  EXPECT_TRUE(shown("Welcome to the market!", market_from, market_from + 30));
  EXPECT_TRUE(shown("Purchased Potion", market_from, market_from + 60));
  // The hire list shows Cid with his walkabout in its colours: a body of
  // one colour, neither black nor the panel's, in the middle of its frame.
  int hire = -1;
  for (int i = hire_from; i < hire_from + 30 && hire < 0; ++i)
    if (!test_support::find_text(shots[size_t(i)], "Cid").empty()) hire = i;
  ASSERT_GE(hire, 0);
  const Picture& panel = shots[size_t(hire + 5)];
  const uint8_t body = panel.at(203, 135), background = panel.at(300, 60);
  EXPECT_NE(body, 0);
  EXPECT_NE(body, background);
  int body_pixels = 0;
  for (int y = 118; y < 152; ++y)
    for (int x = 190; x < 216; ++x) body_pixels += panel.at(x, y) == body;
  EXPECT_GT(body_pixels, 150);
  EXPECT_TRUE(shown("Rest at the inn?", inn_from - 10, inn_from + 10));
  EXPECT_TRUE(shown("THE INN COSTS $10", inn_from, inn_from + 20));

  // In the cellar: 20 gold less the Potion's 10; the harm tile takes 3 of
  // Ann's 20 HP; the inn takes its 10 and gives them back.
  const std::vector<std::string> hp = values_of(run.out, "hp"), money = values_of(run.out, "money");
  ASSERT_FALSE(hp.empty()) << run.out << run.log;
  EXPECT_NE(std::find(hp.begin(), hp.end(), std::to_string(20 - fixtures::demo_harm_damage)), hp.end()) << run.out;
  EXPECT_EQ(hp.back(), "20") << run.out;
  EXPECT_EQ(money.front(), "10") << run.out;
  EXPECT_EQ(money.back(), "0") << run.out;

  // Nothing went wrong on the way: no error line in the log from the
  // game's loading to the end of the play (the exit's own checks after it
  // are another matter).
  const size_t from = run.log.find("----Loading"), to = run.log.find("Cleaning up and terminating");
  ASSERT_NE(from, std::string::npos) << run.log;
  ASSERT_NE(to, std::string::npos) << run.log;
  const std::string play = run.log.substr(from, to - from);
  std::istringstream lines(play);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" ! ") != std::string::npos) {
      EXPECT_NE(line.find("! TRACE: "), std::string::npos) << line;
    }
  }
}

}  // namespace
