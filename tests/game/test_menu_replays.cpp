// The game's menus in a replayed play of the demo game: on the map the menu
// key opens menu 0, drawn where menu-render puts its box, and the key
// closes it again; Left on its Volume row; its Quit item's prompt.
#include <gtest/gtest.h>

#include "support/checkpoints.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "support/player_replay.h"
#include "support/test_files.h"

namespace {

constexpr uint8_t kEnter = 28;
constexpr uint8_t kEsc = 1;
constexpr uint8_t kDown = 80;
constexpr uint8_t kLeft = 75;

// Plays the demo game with the keys until `snaps` checkpoint screenshots
// exist, then closes it as a window manager would.
test_support::PlayerRun play(const fixtures::TempDir& dir, const test_support::KeyRecording& keys, int snaps) {
  test_support::PlayerRunOptions o;
  o.game = "demo.rpg";
  o.keys = keys.bytes();
  o.autosnap = 1;
  o.until_checkpoints = snaps;
  return test_support::PlayerRun(dir, o);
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

  test_support::KeyRecording keys;
  keys.press(20, kEnter);    // the title: into the game
  keys.press(70, kEsc);      // on the map: the menu
  keys.press(110, kEsc);     // and closed again
  const test_support::PlayerRun run = play(dir, keys, 160);

  const std::vector<std::string> snaps = run.checkpoints();
  ASSERT_GE(snaps.size(), 150u) << run.log;
  int first_shown = -1, last_shown = -1;
  for (size_t i = 0; i < snaps.size(); ++i) {
    if (!edges.shown_in(load_bmp(snaps[i]))) continue;
    if (first_shown < 0) first_shown = int(i);
    last_shown = int(i);
  }
  ASSERT_GE(first_shown, 0) << "menu 0 never appeared\n" << run.log;
  EXPECT_GT(first_shown, 60) << "not before the key";
  EXPECT_LT(first_shown, 80);
  EXPECT_GT(last_shown, 100);
  EXPECT_LT(last_shown, 125) << "closed by the second press";
}

// Eight presses of Left on the Volume row take the music volume from 0.5
// (a bar half the track) to 0 (no bar).
TEST(MenuReplays, LeftOnTheVolumeRowEmptiesItsBar) {
  fixtures::TempDir dir{"qnd_menu_volume"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  keys.press(60, kEsc);
  for (int i = 0; i < 8; ++i) keys.press(70 + 4 * i, kDown);
  for (int i = 0; i < 8; ++i) keys.press(120 + 4 * i, kLeft);
  const test_support::PlayerRun run = play(dir, keys, 175);
  const std::vector<std::string> snaps = run.checkpoints();
  ASSERT_GE(snaps.size(), 170u);

  // Menu 0 sits at 128,42 and is 64 wide (menu-render, above): its rows
  // are 48 wide inside the margins, less than 80, so the track is 48 wide
  // and starts at x 136; the level bar of row 8 has its outline's bottom
  // edge at row 42 + 8 + 8 * 10 + 9.
  const int bar_x = 136, bar_bottom = 139;
  std::vector<int> widths;   // each distinct width, in order of appearance
  for (size_t i = 60; i < snaps.size(); ++i) {
    const Picture p = load_bmp(snaps[i]);
    if (p.w != 320) continue;
    // The caption is drawn over the bar, from its left edge on; the bar's
    // bottom edge, below the caption's glyphs, is a run of the outline's
    // colour where the box's background lies without a bar.
    const uint8_t background = p.at(bar_x - 1, bar_bottom);
    const uint8_t edge = p.at(bar_x, bar_bottom);
    int width = 0;
    while (edge != background && bar_x + width < 320 && p.at(bar_x + width, bar_bottom) == edge) ++width;
    if (widths.empty() || widths.back() != width) widths.push_back(width);
  }
  const std::vector<int> expected{24, 21, 18, 15, 12, 9, 6, 3, 0};
  ASSERT_GE(widths.size(), expected.size());
  EXPECT_EQ(std::vector<int>(widths.end() - 9, widths.end()), expected);
}

// Menu 0's Quit (row 9) opens the quit prompt, where the leader walks 4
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
    test_support::KeyRecording keys;
    keys.press(20, kEnter);
    keys.press(60, kEsc);
    for (int i = 0; i < 9; ++i) keys.press(70 + 4 * i, kDown);
    keys.press(120, kEnter);   // the prompt opens
    keys.hold(130, 130 + c.held, kLeft);
    keys.press(c.esc_at, kEsc);
    keys.press(200, kEsc);
    const test_support::PlayerRun run = play(dir, keys, 220);
    const std::vector<std::string> snaps = run.checkpoints();
    const std::string& log = run.log;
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
