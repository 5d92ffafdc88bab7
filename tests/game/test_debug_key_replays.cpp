// A headless replay of the demo game with the debug keys on, through the
// teleport tool: Shift+F1 opens it over the map, Right picks map 1, Enter,
// Right, Down and Enter put the leader on tile (5, 5) there; opening it
// again and pressing Esc changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "support/checkpoints.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// A recording holds the keyboard as the input update leaves it: either
// Shift (97) is its own key there.
constexpr uint8_t kEsc = 1, kEnter = 28, kShift = 97, kF1 = 59, kRight = 77, kDown = 80;
constexpr uint8_t kHeroColour = 8;
constexpr int kScreenW = 320, kScreenH = 200;

// Key changes by tick; every tick gets a record so that held keys stay down.
struct Keys {
  std::map<int, std::vector<std::pair<uint8_t, uint8_t>>> at;
  Keys& tap(int tick, uint8_t key) {
    at[tick].push_back({key, 7});
    at[tick + 1].push_back({key, 0});
    return *this;
  }
  // key held from `from` to `to`, another tapped at `tick` in between.
  Keys& chord(int from, int tick, int to, uint8_t held, uint8_t key) {
    at[from].push_back({held, 7});
    for (int t = from + 1; t < to; ++t) at[t].push_back({held, 1});
    at[to].push_back({held, 0});
    return tap(tick, key);
  }
  std::string bytes(int last) const {
    std::vector<fixtures::RecordedTick> recs;
    for (int t = 0; t <= last; ++t) {
      fixtures::RecordedTick r;
      r.tick = t;
      r.ms = 17;
      if (auto it = at.find(t); it != at.end()) r.keys = it->second;
      recs.push_back(r);
    }
    return fixtures::input_recording_bytes(recs);
  }
};

// A BMP of 8, 24 or 32 bits as 0xRRGGBB pixels: the tool draws on 32-bit
// pages, the map on 8-bit ones. Empty when it does not read.
struct RgbPicture {
  int w = 0, h = 0, bits = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

RgbPicture load_rgb(const std::string& path) {
  const std::string b = read_file(path);
  auto u32 = [&](size_t o) { return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 |
                                    uint32_t(uint8_t(b[o + 2])) << 16 | uint32_t(uint8_t(b[o + 3])) << 24; };
  RgbPicture p;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  const size_t data = u32(10), header = u32(14);
  const int w = int(u32(18)), h = int(int32_t(u32(22))), bits = int(uint8_t(b[28]));
  if (w <= 0 || h <= 0 || (bits != 8 && bits != 24 && bits != 32)) return p;
  const size_t stride = (size_t(w) * size_t(bits) / 8 + 3) / 4 * 4;
  if (b.size() < data + stride * size_t(h)) return p;
  p.w = w;
  p.h = h;
  p.bits = bits;
  p.px.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const size_t row = data + stride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      size_t o = row + size_t(x) * size_t(bits / 8);
      if (bits == 8) o = 14 + header + 4 * size_t(uint8_t(b[row + size_t(x)]));
      p.px[size_t(y) * size_t(w) + size_t(x)] = u32(o) & 0xFFFFFF;
    }
  }
  return p;
}

int count_colour(const Picture& p, uint8_t colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1 && y < p.h; ++y)
    for (int x = x0; x < x1 && x < p.w; ++x) n += p.at(x, y) == colour;
  return n;
}

class TeleportReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
    fs::create_directories(dir.at("tmp"));
  }
  void play(const Keys& keys, int snaps) {
    fixtures::write_file_bytes(dir.at("R.qndkeys"), keys.bytes(snaps + 40));
    const std::string player = std::getenv("QUENDARO_GAME");
    const std::string script =
        "'" + player + "' -debugkeys -autotest -runfast -autosnap 1 -replayinput R.qndkeys '" +
        dir.at("demo.rpgdir") +
        "' </dev/null >out.txt 2>err.txt & pid=$!; "
        "i=0; while [ $i -lt 3000 ] && kill -0 $pid 2>/dev/null; do "
        "n=$(ls | grep -c '^checkpoint'); [ \"$n\" -ge " + std::to_string(snaps) + " ] && break; "
        "sleep 0.02; i=$((i+1)); done; kill -TERM $pid 2>/dev/null; "
        "i=0; while [ $i -lt 300 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
        "kill -KILL $pid 2>/dev/null; wait $pid";
    fixtures::write_file_bytes(dir.at("run.sh"), script + "\n");
    run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' bash run.sh");
    for (const std::string& s : checkpoints(dir)) frames.push_back(load_bmp(s));
    log = read_file(dir.at("g_debug.txt"));
    ASSERT_GE(int(frames.size()), snaps) << log;
  }
  Picture map_render(int map) {
    const std::string out = dir.at("map" + std::to_string(map) + ".bmp");
    run_command("'" + std::string(std::getenv("ENGINETOOL")) + "' map-render '" + dir.at("demo.rpgdir") + "' " +
                std::to_string(map) + " '" + out + "' >/dev/null 2>&1");
    return load_bmp(out);
  }
  fixtures::TempDir dir{"qnd_teleport_replay"};
  std::vector<Picture> frames;
  std::string log;
};

TEST_F(TeleportReplay, ShiftF1MovesTheLeaderToTheChosenTileOfMapOneAndEscChangesNothing) {
  Keys keys;
  keys.tap(20, kEnter);
  keys.chord(58, 60, 63, kShift, kF1);
  keys.tap(70, kRight);                       // map 1; its preview after 8 ticks
  keys.tap(90, kEnter).tap(100, kRight).tap(110, kDown).tap(120, kEnter);
  keys.chord(158, 160, 163, kShift, kF1);
  keys.tap(175, kEsc);
  play(keys, 200);

  // The tool's frames are drawn on 32-bit pages over the map's 8-bit ones;
  // the minimap of map 0 (24 x 15 tiles at zoom 13: 312 x 195) is centred,
  // so its box leaves the page's two outer columns as they were.
  std::vector<RgbPicture> rgb;
  for (const std::string& s : checkpoints(dir)) rgb.push_back(load_rgb(s));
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
