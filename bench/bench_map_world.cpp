// The map world's speed goals, each beside a plain breadth-first search on
// the same grid (BM_PlainBFS*):
//
// BM_ChasersOnMaze: 300 chasers searching once a tick (limit 1000) on a
// 200 x 200 maze; "ms_per_tick" (goal at most 5).
// BM_UnlimitedSearch500: one search without a limit corner to corner on a
// 500 x 500 maze, beside BM_PlainBFS500 (goal: within 2x of it).
// BM_NPCUpdateAndHeroStep: npc_update plus hero_step with 300 wandering
// NPCs on the maze; "ms_per_tick" (goal under 1).
// BM_ChasersThroughNPCUpdate: the same 300 chasers moved by npc_update, as
// a game runs them: each searches when it begins a tile step (every fifth
// tick at speed 4) against where the others stand then; "ms_per_tick".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/random.h"
#include "game/astar.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/world_map.h"
#include "game/world_walls.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_game.h"

namespace {

// A maze of w x h tiles: a perfect maze by random depth-first carving, then
// a few extra openings so that several routes exist.
void make_maze(int w, int h, uint32_t seed) {
  gmap.assign(400, 0);
  if (gen.size() < 400) gen.resize(400, 0);
  gen[44] = 0;
  mapsizetiles = XYPair{w, h};
  passmap = TileMap{};
  passmap.wide = w;
  passmap.high = h;
  passmap.data.assign(size_t(w) * h, 0x0F);
  foemap = passmap;
  std::fill(foemap.data.begin(), foemap.data.end(), 0);
  clean_zonemap(zmap, w, h);
  std::mt19937 rng(seed);
  std::vector<char> seen(size_t(w) * h, 0);
  std::vector<XYPair> stack{{0, 0}};
  seen[0] = 1;
  auto open = [&](XYPair a, int d) {
    XYPair b = a;
    move_xy_by_direction(b.x, b.y, d, 1);
    passmap.data[size_t(a.y) * w + a.x] &= uint8_t(~(1 << d));
    passmap.data[size_t(b.y) * w + b.x] &= uint8_t(~(1 << ((d + 2) & 3)));
  };
  while (!stack.empty()) {
    const XYPair t = stack.back();
    int dirs[4], n = 0;
    for (int d = 0; d < 4; ++d) {
      XYPair b = t;
      move_xy_by_direction(b.x, b.y, d, 1);
      if (b.x >= 0 && b.y >= 0 && b.x < w && b.y < h && !seen[size_t(b.y) * w + b.x]) dirs[n++] = d;
    }
    if (n == 0) {
      stack.pop_back();
      continue;
    }
    const int d = dirs[rng() % unsigned(n)];
    open(t, d);
    XYPair b = t;
    move_xy_by_direction(b.x, b.y, d, 1);
    seen[size_t(b.y) * w + b.x] = 1;
    stack.push_back(b);
  }
  for (int k = 0; k < w * h / 10; ++k) {
    const XYPair t{int(rng() % unsigned(w - 1)), int(rng() % unsigned(h - 1))};
    open(t, rng() % 2 ? 1 : 2);
  }
}

int plain_bfs(XYPair start, XYPair dest) {
  const int w = mapsizetiles.x, h = mapsizetiles.y;
  std::vector<int> dist(size_t(w) * h, -1);
  std::deque<XYPair> queue{start};
  dist[size_t(start.y) * w + start.x] = 0;
  while (!queue.empty()) {
    const XYPair t = queue.front();
    queue.pop_front();
    if (t == dest) return dist[size_t(t.y) * w + t.x];
    const uint8_t here = passmap.data[size_t(t.y) * w + t.x];
    for (int d = 0; d < 4; ++d) {
      if (here & (1 << d)) continue;
      XYPair b = t;
      move_xy_by_direction(b.x, b.y, d, 1);
      if (b.x < 0 || b.y < 0 || b.x >= w || b.y >= h) continue;
      if (passmap.data[size_t(b.y) * w + b.x] & (1 << ((d + 2) & 3))) continue;
      int& db = dist[size_t(b.y) * w + b.x];
      if (db >= 0) continue;
      db = dist[size_t(t.y) * w + t.x] + 1;
      queue.push_back(b);
    }
  }
  return -1;
}

void place_npcs(int count, int movetype, uint32_t seed) {
  for (NPCInst& inst : npc) clear_npc_inst(inst);
  npcs[0].assign(1, NPCDef{});
  npcs[0][0].words[npcd_movetype] = movetype;
  std::mt19937 rng(seed);
  for (int i = 0; i < count && i < kMaxNPCInstances; ++i) {
    NPCInst& n = npc[size_t(i)];
    n.id = 1;
    n.x = int(rng() % unsigned(mapsizetiles.x)) * 20;
    n.y = int(rng() % unsigned(mapsizetiles.y)) * 20;
  }
}

void party_at(XYPair tile) {
  gam.hero[0].id = 0;
  update_hero_cat_slots();
  herow[0].speed = 4;
  cats[0] = CatEntry{tile.x * 20, tile.y * 20, 0, 2};
  reset_cats();
}

// The 200 x 200 maze with 300 chasers around the leader in its middle.
void chasers_scene() {
  make_maze(200, 200, 1);
  place_npcs(300, 15, 2);
  party_at({100, 100});
}

void BM_ChasersOnMaze(benchmark::State& state) {
  chasers_scene();
  double total_ms = 0;
  int64_t ticks = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 300; ++i) {
      const NPCInst& n = npc[size_t(i)];
      AStarPathfinder pf(rounded_tile(n.x, n.y), herotile(0), 1000);
      pf.calculate(i, false, false, true);
      benchmark::DoNotOptimize(pf.path.data());
    }
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++ticks;
  }
  state.counters["ms_per_tick"] = total_ms / double(ticks);
}
BENCHMARK(BM_ChasersOnMaze)->Unit(benchmark::kMillisecond);

void BM_PlainBFS200(benchmark::State& state) {
  make_maze(200, 200, 1);
  for (auto _ : state) benchmark::DoNotOptimize(plain_bfs({0, 0}, {199, 199}));
}
BENCHMARK(BM_PlainBFS200)->Unit(benchmark::kMillisecond);

void BM_UnlimitedSearch500(benchmark::State& state) {
  make_maze(500, 500, 3);
  for (NPCInst& inst : npc) clear_npc_inst(inst);
  for (auto _ : state) {
    AStarPathfinder pf({0, 0}, {499, 499}, 0);
    pf.calculate(-1, false, false, false);
    benchmark::DoNotOptimize(pf.path.data());
  }
}
BENCHMARK(BM_UnlimitedSearch500)->Unit(benchmark::kMillisecond);

void BM_PlainBFS500(benchmark::State& state) {
  make_maze(500, 500, 3);
  for (auto _ : state) benchmark::DoNotOptimize(plain_bfs({0, 0}, {499, 499}));
}
BENCHMARK(BM_PlainBFS500)->Unit(benchmark::kMillisecond);

void BM_NPCUpdateAndHeroStep(benchmark::State& state) {
  make_maze(200, 200, 1);
  place_npcs(300, 1, 4);
  party_at({100, 100});
  reseed_random(5);
  double total_ms = 0;
  int64_t ticks = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (herow[0].xgo == 0 && herow[0].ygo == 0) herow[0].xgo = (ticks / 20) % 2 ? 20 : -20;
    hero_step(0);
    npc_update();
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++ticks;
  }
  state.counters["ms_per_tick"] = total_ms / double(ticks);
}
BENCHMARK(BM_NPCUpdateAndHeroStep)->Unit(benchmark::kMicrosecond);

void BM_ChasersThroughNPCUpdate(benchmark::State& state) {
  chasers_scene();
  double total_ms = 0;
  int64_t ticks = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    npc_update();
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++ticks;
  }
  state.counters["ms_per_tick"] = total_ms / double(ticks);
}
BENCHMARK(BM_ChasersThroughNPCUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
