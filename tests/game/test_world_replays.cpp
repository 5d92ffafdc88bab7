// Headless replays of the demo game with a checkpoint screenshot every
// tick: where the party, the NPCs and the camera are, frame by frame,
// against positions computed here from the map's layout and the walking
// speed (4 pixels a tick), and against the map as map-render draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "support/checkpoints.h"
#include "support/player_replay.h"
#include "support_demo_replay.h"

namespace {

constexpr uint8_t kEnter = 28, kSpace = 57, kUp = 72, kLeft = 75, kRight = 77, kDown = 80;
constexpr uint8_t kHeroColour = 8, kBoatColour = 9, kFacingMark = 15, kGrass = 1, kHarmFlash = 5;
constexpr int kScreenW = 320, kScreenH = 200;

struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1, count = 0;
};

// The pixels of one colour inside a rectangle.
std::optional<Box> find_colour(const Picture& p, uint8_t colour, int x0, int y0, int x1, int y1) {
  Box b{9999, 9999, -1, -1, 0};
  for (int y = std::max(y0, 0); y < std::min(y1, p.h); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, p.w); ++x)
      if (p.at(x, y) == colour) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
        ++b.count;
      }
  if (b.count == 0) return std::nullopt;
  return b;
}

int camera_for(int x, int map_pixels, int screen) { return std::clamp(x + 10 - screen / 2, 0, map_pixels - screen); }

class Replay : public DemoReplay {
 protected:
  // The hero's body (walkabout set 0) in the band of screen rows y0..y0+20.
  std::optional<Box> hero_in_row(const Picture& p, int y0) const {
    return find_colour(p, kHeroColour, 0, y0 + 3, kScreenW, y0 + 20);
  }
  // The first frame from `from` whose hero box left edge differs from x.
  int first_frame_hero_leaves(int from, int y0, int x) const {
    for (int i = from; i < int(frames.size()); ++i) {
      auto b = hero_in_row(frames[size_t(i)], y0);
      if (b && b->x0 != x && b->x0 != x + 1) return i;
    }
    return -1;
  }
};

// Holding Right from the start (4, 4): 4 pixels a tick with the walk
// frames, the camera centring the leader and then stopping at the map's
// right edge, and a stop on (19, 4) before the wall tile at (20, 4).
TEST_F(Replay, HoldingRightWalksFourPixelsATickWithTheCameraAndStopsBeforeTheWall) {
  play(test_support::KeyRecording().tap(20, kEnter).hold(60, 200, kRight), 230);
  const int start_x = fixtures::demo_start_x * 20, y0 = fixtures::demo_start_y * 20;
  const int stop_x = (fixtures::demo_row_wall_x - 1) * 20, map_w = fixtures::demo_map0_wide * 20;
  const int first = first_frame_hero_leaves(20, y0, start_x + 5);
  ASSERT_GT(first, 0) << log;
  const Picture map = map_render(0);
  ASSERT_EQ(map.w, map_w);
  bool parity[2] = {false, false};
  int moved_frames = 0;
  for (int k = 0; first + k < int(frames.size()); ++k) {
    const Picture& p = frames[size_t(first + k)];
    const int x = std::min(start_x + 4 * (k + 1), stop_x);
    const int cam = camera_for(x, map_w, kScreenW);
    auto hero = hero_in_row(p, y0);
    ASSERT_TRUE(hero) << "frame " << first + k;
    const int shift = hero->x0 - (x - cam + 5);
    EXPECT_TRUE(shift == 0 || shift == 1) << "frame " << first + k << " hero at " << hero->x0 << " for x " << x;
    if (x < stop_x) {
      parity[shift] = true;
      ++moved_frames;
    }
    // The top two tile rows hold only tiles: they match the map at the camera.
    int differing = 0;
    for (int y = 0; y < 40; ++y)
      for (int sx = 0; sx < kScreenW; ++sx) differing += p.at(sx, y) != map.at(sx + cam, y);
    EXPECT_EQ(differing, 0) << "frame " << first + k << " camera " << cam;
  }
  EXPECT_EQ(moved_frames, (stop_x - start_x) / 4 - 1);
  EXPECT_TRUE(parity[0] && parity[1]) << "both walk frames are shown";
}

// Down three tiles from (19, 4) and right onto the door (20, 7): map 1 with
// the leader on its door (2, 5); right and down onto the harm tile (3, 6):
// the frame of the step's end is filled with gmap(10); the chaser gets out
// of its U and reaches the leader.
TEST_F(Replay, TheDoorLeadsToMapOneWhereTheHarmTileFlashesAndTheChaserArrives) {
  test_support::KeyRecording keys;
  keys.tap(20, kEnter).hold(60, 200, kRight).tap(220, kDown).tap(230, kDown).tap(240, kDown).tap(252, kRight);
  keys.tap(264, kRight).tap(274, kDown);
  play(keys, 480);
  const int door_x = fixtures::demo_map1_door_x * 20, door_y = fixtures::demo_map1_door_y * 20;
  // Map 1 fits the screen: the camera stays at 0, 0.
  int on_door = -1;
  for (int i = 200; i < int(frames.size()) && on_door < 0; ++i) {
    auto hero = find_colour(frames[size_t(i)], kHeroColour, door_x, door_y, door_x + 20, door_y + 20);
    if (hero && hero->x0 >= door_x + 5 && hero->x1 <= door_x + 15 && hero->count > 100) on_door = i;
  }
  ASSERT_GT(on_door, 0) << log;
  const Picture map1 = map_render(1);
  int differing = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < kScreenW; ++x) differing += frames[size_t(on_door)].at(x, y) != map1.at(x, y);
  EXPECT_EQ(differing, 0) << "map 1 is shown";
  int flashes = 0, flash_frame = -1;
  for (int i = on_door; i < int(frames.size()); ++i) {
    const Picture& p = frames[size_t(i)];
    const auto filled = std::count(p.px.begin(), p.px.end(), kHarmFlash);
    if (filled > int64_t(p.px.size()) * 9 / 10) {
      ++flashes;
      flash_frame = i;
    }
  }
  EXPECT_EQ(flashes, 1);
  // The flash comes when the hero's step down ends on (3, 6): the frame
  // before shows it a few pixels above the tile.
  ASSERT_GT(flash_frame, 0);
  auto before = find_colour(frames[size_t(flash_frame - 1)], kHeroColour, 60, 90, 80, 140);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->y0, 6 * 20 + 3 - 4);
  // The chaser (walkabout set 3) ends beside the leader on (3, 6).
  auto chaser = find_colour(frames.back(), 11, 0, 0, kScreenW, kScreenH);
  ASSERT_TRUE(chaser);
  const int cx = chaser->x0 - 5, cy = chaser->y0 - 3;
  // Beside it (a walk frame moves the body by a pixel).
  EXPECT_LE(std::max(std::abs(cx - 60), std::abs(cy - 120)), 21) << "chaser at " << cx << "," << cy;
  EXPECT_GE(std::abs(cx - 60) + std::abs(cy - 120), 19) << "chaser at " << cx << "," << cy;
}

// The NPCs near the start, seen with the camera at 0, 0: the pacer walks
// and turns between its walls; the one-time NPC is gone the frame after
// its use; the pushable one moves down a tile; Use turns the talker to
// face the leader (its text box then stays up until it is advanced).
TEST_F(Replay, NPCsPaceTurnVanishAndGetPushed) {
  test_support::KeyRecording keys;
  keys.tap(20, kEnter);
  keys.tap(60, kLeft).tap(70, kSpace);                                 // the one-time NPC at (3, 4)
  keys.tap(90, kDown).tap(100, kDown);                                 // to (4, 5), then push
  keys.tap(115, kRight).tap(123, kRight).tap(131, kRight);             // to (7, 5)
  keys.tap(145, kRight).tap(155, kSpace);                              // face the talker and use it
  play(keys, 220);
  // The pacer (set 3, colour 11) on row 9: from tile 3 to tile 7 and back.
  const int pace_y = fixtures::demo_pace_y * 20;
  int min_x = 999, max_x = -1, last = -1;
  bool turned_left = false;
  // While the leader is on row 4 the camera stays at 0, 0.
  for (int i = 30; i < 85; ++i) {
    auto b = find_colour(frames[size_t(i)], 11, 40, pace_y, 180, pace_y + 20);
    if (!b) continue;
    min_x = std::min(min_x, b->x0 - 5);
    max_x = std::max(max_x, b->x0 - 5);
    if (last >= 0 && b->x0 < last - 1) turned_left = true;
    last = b->x0;
  }
  EXPECT_EQ(min_x, fixtures::demo_pace_left_x * 20);
  EXPECT_GE(max_x, fixtures::demo_pace_right_x * 20);
  EXPECT_LE(max_x, fixtures::demo_pace_right_x * 20 + 1);
  EXPECT_TRUE(turned_left);
  // The one-time NPC at (3, 4) (colour 11): present, then gone for good.
  const int ox = (fixtures::demo_start_x - 1) * 20, oy = fixtures::demo_start_y * 20;
  int gone_from = -1;
  for (int i = 30; i < int(frames.size()); ++i) {
    const bool here = find_colour(frames[size_t(i)], 11, ox, oy, ox + 20, oy + 20).has_value();
    if (!here && gone_from < 0) gone_from = i;
    if (here && gone_from >= 0) gone_from = -2;
  }
  EXPECT_GT(gone_from, 0);
  // The pushable NPC (colour 10) from (4, 6) to (4, 7).
  const int px = fixtures::demo_start_x * 20, py = fixtures::demo_pushable_y * 20;
  auto before = find_colour(frames[40], 10, px, py, px + 20, py + 20);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->y0, py + 3);
  // At the end the leader stands on row 5: the camera is 10 pixels down.
  const int cam_y = 10;
  auto pushed = find_colour(frames.back(), 10, px, py + 20 - cam_y, px + 20, py + 40 - cam_y);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->y0, py + 20 + 3 - cam_y);
  // The talker at (8, 5) faces down (its mark in its bottom rows) until the
  // use, then left, toward the leader on (7, 5).
  const int tx = fixtures::demo_talker_x * 20, ty = fixtures::demo_talker_y * 20;
  auto mark_at = [&](int i, int cy) {
    return find_colour(frames[size_t(i)], kFacingMark, tx, ty - cy, tx + 20, ty + 20 - cy);
  };
  auto first = mark_at(40, 0), final_mark = mark_at(int(frames.size()) - 1, cam_y);
  ASSERT_TRUE(first && final_mark);
  EXPECT_EQ(first->y0, ty + 17);
  EXPECT_LE(final_mark->x1, tx + 7);
  EXPECT_EQ(final_mark->y0, ty + 8 - cam_y);
}

// The boat at (18, 5): the party mounts and rises 4, 3, 2 and 1 pixels to
// ride 10 pixels up with a shadow below; over the water the use key lets
// it sink and rise again; on land it dismounts and the hero is back.
TEST_F(Replay, TheBoatRisesRidesOverWaterAndDismountsOnlyOnLand) {
  test_support::KeyRecording keys;
  keys.tap(20, kEnter).hold(60, 200, kRight).tap(220, kLeft).tap(232, kDown).tap(245, kSpace);
  keys.tap(290, kUp).tap(300, kUp).tap(320, kSpace).tap(360, kDown).tap(380, kSpace);
  play(keys, 430);
  const int map_w = fixtures::demo_map0_wide * 20, map_h = fixtures::demo_map0_high * 20;
  const int bx = fixtures::demo_boat_x * 20, by = fixtures::demo_boat_y * 20;
  const int sx = bx - camera_for(bx, map_w, kScreenW);
  // The screen row of the top of a walkabout's body standing at map y,
  // raised by z, with the camera following it.
  auto top = [&](int y, int z) { return y + 3 - z - camera_for(y, map_h, kScreenH); };
  // The boat's body top in its column, frame by frame.
  std::vector<int> tops;
  for (const Picture& p : frames) {
    auto b = find_colour(p, kBoatColour, sx, 0, sx + 20, kScreenH);
    tops.push_back(b && b->count >= 150 && b->count <= 170 ? b->y0 : -1);
  }
  // Rising on (18, 5) by 4, 3, 2 and 1 pixels.
  const std::vector<int> rising = {top(by, 4), top(by, 7), top(by, 9), top(by, 10)};
  auto rise = std::search(tops.begin(), tops.end(), rising.begin(), rising.end());
  ASSERT_NE(rise, tops.end()) << log;
  const int risen = int(rise - tops.begin()) + 3;
  // While it rides raised the hero is hidden and a shadow lies under the boat.
  const Picture& raised = frames[size_t(risen + 1)];
  const int ground = by - camera_for(by, map_h, kScreenH);
  EXPECT_FALSE(find_colour(raised, kHeroColour, sx, ground, sx + 20, ground + 20));
  int shadow = 0;
  for (int y = ground + 14; y < ground + 20; ++y)
    for (int x = sx + 4; x < sx + 16; ++x) shadow += raised.at(x, y) != kGrass && raised.at(x, y) != kBoatColour;
  EXPECT_GT(shadow, 20);
  // Over the water at (18, 3), raised 10.
  const int water_y = 3 * 20;
  auto over_water = std::find(tops.begin() + risen, tops.end(), top(water_y, 10));
  ASSERT_NE(over_water, tops.end());
  // The use key there sinks it to the water and raises it again: it rides on.
  auto sank = std::find(over_water, tops.end(), top(water_y, 0));
  ASSERT_NE(sank, tops.end());
  auto rose_again = std::find(sank, tops.end(), top(water_y, 10));
  EXPECT_NE(rose_again, tops.end());
  EXPECT_FALSE(find_colour(frames[size_t(rose_again - tops.begin())], kHeroColour, sx, 40, sx + 20, 140));
  // Back on land at (18, 4) the use key ends the ride: the hero stands there,
  // on the ground, and the boat with it.
  auto hero = find_colour(frames.back(), kHeroColour, sx, 4 * 20, sx + 20, 5 * 20);
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->y0, top(4 * 20, 0));
  EXPECT_EQ(tops.back(), -1) << "the boat is under the hero";
}

}  // namespace
