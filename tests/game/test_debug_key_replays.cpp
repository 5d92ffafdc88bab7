// A headless replay of the demo game with the debug keys on, through the
// teleport tool: Shift+F1 opens it over the map, Right picks map 1, Enter,
// Right, Down and Enter put the leader on tile (5, 5) there; opening it
// again and pressing Esc changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/checkpoints.h"
#include "support/player_replay.h"
#include "support_demo_replay.h"

namespace {

// A recording holds the keyboard as the input update leaves it: either
// Shift (97) is its own key there.
constexpr uint8_t kEsc = 1, kEnter = 28, kShift = 97, kF1 = 59, kRight = 77, kDown = 80;
constexpr uint8_t kHeroColour = 8;
constexpr int kScreenW = 320, kScreenH = 200;

int count_colour(const Picture& p, uint8_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1 && y < p.h; ++y)
    for (int x = x0; x < x1 && x < p.w; ++x) n += p.at(x, y) == colour;
  return n;
}

using TeleportReplay = DemoReplay;

TEST_F(TeleportReplay, ShiftF1MovesTheLeaderToTheChosenTileOfMapOneAndEscChangesNothing) {
  test_support::KeyRecording keys;
  keys.tap(20, kEnter);
  keys.chord(58, 60, 63, kShift, kF1);
  keys.tap(70, kRight);                       // map 1; its preview after 8 ticks
  keys.tap(90, kEnter).tap(100, kRight).tap(110, kDown).tap(120, kEnter);
  keys.chord(158, 160, 163, kShift, kF1);
  keys.tap(175, kEsc);
  play(keys, 200, "-debugkeys");

  // The tool's frames are drawn on 32-bit pages over the map's 8-bit ones;
  // the minimap of map 0 (24 x 15 tiles at zoom 13: 312 x 195) is centred,
  // so its box leaves the page's two outer columns as they were.
  std::vector<RgbPicture> rgb;
  for (const std::string& s : run->checkpoints()) rgb.push_back(load_rgb(s));
  auto first_of_depth = [&](int from, bool tool) {
    for (int i = from; i < int(rgb.size()); ++i)
      if ((rgb[size_t(i)].bits == 32 || rgb[size_t(i)].bits == 24) == tool && rgb[size_t(i)].w > 0) return i;
    return -1;
  };
  const int opened = first_of_depth(0, true);
  ASSERT_GT(opened, 0) << log;
  const RgbPicture& before = rgb[size_t(opened - 1)];
  const RgbPicture& tool = rgb[size_t(opened)];
  ASSERT_EQ(tool.w, kScreenW);
  int outer_changed = 0, inner_changed = 0;
  for (int y = 0; y < kScreenH - 30; ++y) {
    outer_changed += (tool.at(0, y) != before.at(0, y)) + (tool.at(kScreenW - 1, y) != before.at(kScreenW - 1, y));
    for (int x = 10; x < kScreenW - 10; ++x) inner_changed += tool.at(x, y) != before.at(x, y);
  }
  EXPECT_EQ(outer_changed, 0) << "frame " << opened;
  EXPECT_GT(inner_changed, 1000);

  // Back on the map: map 1, which fits the screen (camera 0, 0), with the
  // leader on tile (5, 5).
  const int back = first_of_depth(opened, false);
  ASSERT_GT(back, opened) << log;
  const Picture& landed = frames[size_t(back)];
  EXPECT_GT(count_colour(landed, kHeroColour, 100, 100, 120, 120), 50) << "frame " << back;
  const Picture map1 = map_render(1);
  ASSERT_EQ(map1.w, kScreenW) << log;
  int differing = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < kScreenW; ++x) differing += landed.at(x, y) != map1.at(x, y);
  EXPECT_EQ(differing, 0) << "map 1 is shown";

  // Opened again and cancelled: the leader stays where it was.
  const int again = first_of_depth(back, true);
  ASSERT_GT(again, back) << log;
  const int closed = first_of_depth(again, false);
  ASSERT_GT(closed, again) << log;
  EXPECT_GT(count_colour(frames.back(), kHeroColour, 100, 100, 120, 120), 50);
  differing = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < kScreenW; ++x) differing += frames.back().at(x, y) != map1.at(x, y);
  EXPECT_EQ(differing, 0) << "still map 1";
}

}  // namespace
