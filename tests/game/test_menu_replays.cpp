// The game's menus in a replayed play of the demo game: on the map the menu
// key opens menu 0, drawn where menu-render puts its box, and the key
// closes it again; Left on its Volume row; its Quit item's prompt.
#include <gtest/gtest.h>

#include "support/checkpoints.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kEnter = 28;
constexpr uint8_t kEsc = 1;
constexpr uint8_t kDown = 80;
constexpr uint8_t kLeft = 75;

// A key pressed on tick t, held one tick, let go.
void press(std::vector<fixtures::RecordedTick>& ticks, int t, uint8_t scancode) {
  ticks.push_back({t, 17, {{scancode, 7}}, ""});
  ticks.push_back({t + 1, 17, {{scancode, 1}}, ""});
  ticks.push_back({t + 2, 17, {{scancode, 0}}, ""});
}

std::string player() { return std::getenv("QUENDARO_GAME"); }

// Runs the player until `snaps` checkpoint screenshots exist, then closes it
// as a window manager would.
void run_until_snapshots(const fixtures::TempDir& dir, const std::string& args, int snaps) {
  fs::create_directories(dir.at("tmp"));
  const std::string script =
      "'" + player() + "' " + args + " </dev/null >out.txt 2>err.txt & pid=$!; "
      "i=0; while [ $i -lt 3000 ] && kill -0 $pid 2>/dev/null; do "
      "n=$(ls | grep -c '^checkpoint'); [ \"$n\" -ge " + std::to_string(snaps) + " ] && break; "
      "sleep 0.02; i=$((i+1)); done; "
      "kill -TERM $pid 2>/dev/null; "
      "i=0; while [ $i -lt 300 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
      "kill -KILL $pid 2>/dev/null; wait $pid";
  fixtures::write_file_bytes(dir.at("run.sh"), script + "\n");
  run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' bash run.sh");
}

struct Rect { int x = 0, y = 0, w = 0, h = 0; };

// The box's outline at its four edge midpoints: one colour all round, and
// not the colour just inside. The player's and the tool's palettes may
// number their colours differently, so the shape is compared, not indices.
struct BoxEdges {
  Rect r;
  bool shown_in(const Picture& p) const {
    if (p.w != 320 || p.h != 200) return false;
    const uint8_t edge = p.at(r.x + r.w / 2, r.y);
    return p.at(r.x + r.w / 2, r.y + r.h - 1) == edge && p.at(r.x, r.y + r.h / 2) == edge &&
           p.at(r.x + r.w - 1, r.y + r.h / 2) == edge && p.at(r.x + 1, r.y + r.h / 2) != edge &&
           p.at(r.x + r.w - 2, r.y + r.h / 2) != edge;
  }
};

TEST(MenuReplays, TheMenuKeyOpensMenuZeroOverTheMapAndClosesIt) {
  fixtures::TempDir dir{"qnd_menu_replay"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));

  // Where the player draws menu 0, by the tool that opens it the same way.
  CommandRun render = run_enginetool(dir.path(), "menu-render demo.rpg 0 menu.bmp");
  ASSERT_EQ(render.exit_code, 0) << render.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(render.out, m, std::regex("rect=(\\d+),(\\d+),(\\d+),(\\d+)")))
      << render.out;
  const Rect r{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
  const Picture bmp = load_bmp(dir.at("menu.bmp"));
  ASSERT_EQ(bmp.w, 320);
  const BoxEdges edges{r};
  ASSERT_TRUE(edges.shown_in(bmp)) << "the tool's own drawing of the box";

  std::vector<fixtures::RecordedTick> ticks;
  press(ticks, 20, kEnter);   // the title: into the game
  press(ticks, 70, kEsc);     // on the map: the menu
  press(ticks, 110, kEsc);    // and closed again
  fixtures::write_file_bytes(dir.at("R.qndkeys"), fixtures::input_recording_bytes(ticks));
  run_until_snapshots(dir, "-autotest -runfast -autosnap 1 -replayinput R.qndkeys demo.rpg", 160);

  const std::vector<std::string> snaps = checkpoints(dir);
  ASSERT_GE(snaps.size(), 150u) << read_file(dir.at("g_debug.txt"));
  int first_shown = -1, last_shown = -1;
  for (size_t i = 0; i < snaps.size(); ++i) {
    if (!edges.shown_in(load_bmp(snaps[i]))) continue;
    if (first_shown < 0) first_shown = int(i);
    last_shown = int(i);
  }
  ASSERT_GE(first_shown, 0) << "menu 0 never appeared\n" << read_file(dir.at("g_debug.txt"));
  EXPECT_GT(first_shown, 60) << "not before the key";
  EXPECT_LT(first_shown, 80);
  EXPECT_GT(last_shown, 100);
  EXPECT_LT(last_shown, 125) << "closed by the second press";
}

// Eight presses of Left on the Volume row take the music volume from 0.5
// (a bar half the 80-pixel track) to 0 (no bar).
TEST(MenuReplays, LeftOnTheVolumeRowEmptiesItsBar) {
  fixtures::TempDir dir{"qnd_menu_volume"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  std::vector<fixtures::RecordedTick> ticks;
  press(ticks, 20, kEnter);
  press(ticks, 60, kEsc);
  for (int i = 0; i < 11; ++i) press(ticks, 70 + 4 * i, kDown);
  for (int i = 0; i < 8; ++i) press(ticks, 120 + 4 * i, kLeft);
  fixtures::write_file_bytes(dir.at("R.qndkeys"), fixtures::input_recording_bytes(ticks));
  run_until_snapshots(dir, "-autotest -runfast -autosnap 1 -replayinput R.qndkeys demo.rpg", 175);
  const std::vector<std::string> snaps = checkpoints(dir);
  ASSERT_GE(snaps.size(), 170u);

  // Menu 0 sits at 112,2 and is 96 wide (menu-render, above): the level bar
  // of row 11 starts at x 120 (the 80-pixel track centred in the box) and
  // its outline's bottom edge is row 2 + 8 + 11 * 10 + 9.
  const int bar_x = 120, bar_bottom = 129;
  std::vector<int> widths;   // each distinct width, in order of appearance
  for (size_t i = 60; i < snaps.size(); ++i) {
    const Picture p = load_bmp(snaps[i]);
    if (p.w != 320) continue;
    const uint8_t edge = p.at(bar_x, bar_bottom - 5);
    int width = 0;
    while (bar_x + width < 320 && p.at(bar_x + width, bar_bottom) == edge) ++width;
    if (p.at(bar_x + 1, bar_bottom - 5) == edge) width = 0;   // no outline there
    if (widths.empty() || widths.back() != width) widths.push_back(width);
  }
  const std::vector<int> expected{40, 35, 30, 25, 20, 15, 10, 5, 0};
  ASSERT_GE(widths.size(), expected.size());
  EXPECT_EQ(std::vector<int>(widths.end() - 9, widths.end()), expected);
}

// Menu 0's Quit (row 10) opens the quit prompt, where the leader walks 4
// pixels a tick while Left is held: 13 ticks reach -52, past the limit of
// 50, and the prompt quits at its next check (the 14th): the screen fades
// and the title is back, where Esc ends the player. After 12 ticks (-48) it stays open, and so it
// does when Esc comes at that 14th check, which looks at the cancel key
// first. Esc then closes the prompt and the menu, and play goes on.
TEST(MenuReplays, QuitWithLeftHeldQuitsAtTheFourteenthCheck) {
  const struct {
    const char* what;
    int held;
    int esc_at;   // replay tick of the first Esc after the hold began
    bool quits;
  } cases[] = {
      {"13 ticks of Left", 13, 190, true},
      {"12 ticks of Left", 12, 190, false},
      {"13 ticks, then Esc at the 14th check", 13, 143, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::TempDir dir{"qnd_menu_quit"};
    ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
    std::vector<fixtures::RecordedTick> ticks;
    press(ticks, 20, kEnter);
    press(ticks, 60, kEsc);
    for (int i = 0; i < 10; ++i) press(ticks, 70 + 4 * i, kDown);
    press(ticks, 120, kEnter);   // the prompt opens
    ticks.push_back({130, 17, {{kLeft, 7}}, ""});
    for (int t = 131; t < 130 + c.held; ++t) ticks.push_back({t, 17, {{kLeft, 1}}, ""});
    ticks.push_back({130 + c.held, 17, {{kLeft, 0}}, ""});
    press(ticks, c.esc_at, kEsc);
    press(ticks, 200, kEsc);
    // One record a tick: keys changing on the same tick share it.
    std::stable_sort(ticks.begin(), ticks.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
    std::vector<fixtures::RecordedTick> merged;
    for (const fixtures::RecordedTick& t : ticks) {
      if (!merged.empty() && merged.back().tick == t.tick)
        merged.back().keys.insert(merged.back().keys.end(), t.keys.begin(), t.keys.end());
      else
        merged.push_back(t);
    }
    ticks = merged;
    fixtures::write_file_bytes(dir.at("R.qndkeys"), fixtures::input_recording_bytes(ticks));
    run_until_snapshots(dir, "-autotest -runfast -autosnap 1 -replayinput R.qndkeys demo.rpg", 220);
    const std::vector<std::string> snaps = checkpoints(dir);
    const std::string log = read_file(dir.at("g_debug.txt"));
    // Every loop's frames are snapped: the title before Enter, then the
    // map, the menu and the prompt. The title's picture coming back means
    // the game was left.
    ASSERT_GT(snaps.size(), 100u) << log;
    const Picture title = load_bmp(snaps[5]);
    int back_at = -1;
    for (size_t i = 40; i < snaps.size() && back_at < 0; ++i)
      if (load_bmp(snaps[i]).px == title.px) back_at = int(i);
    if (c.quits) {
      EXPECT_GT(back_at, 120) << log;
      EXPECT_LT(snaps.size(), 220u) << "the title's Esc ends the player\n" << log;
    } else {
      EXPECT_EQ(back_at, -1);
      EXPECT_GE(snaps.size(), 220u) << log;
    }
  }
}

}  // namespace
