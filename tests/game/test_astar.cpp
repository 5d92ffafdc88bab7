// A* paths against a plain breadth-first search over the same step test,
// on random wall grids, cropped and wrapping, with and without NPCs.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "core/needs_gamedata.h"
#include "game/astar.h"
#include "game/caterpillar.h"
#include "game/world_walls.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "support/log_capture.h"
#include "support_world.h"

namespace {

class AStar : public WorldTest {
 protected:
  // Random walls: each tile side with probability p.
  void random_walls(std::mt19937& rng, double p) {
    std::bernoulli_distribution wall(p);
    for (int y = 0; y < mapsizetiles.y; ++y)
      for (int x = 0; x < mapsizetiles.x; ++x)
        for (int d = 0; d < 4; ++d)
          if (wall(rng)) pass(x, y) |= uint8_t(1 << d);
  }
  // Steps from start by breadth-first search, -1 unreachable; walker -1
  // tests walls alone.
  std::vector<int> bfs(XYPair start, int walker, const ObstructionGrid* grid) {
    const int w = mapsizetiles.x, h = mapsizetiles.y;
    std::vector<int> dist(size_t(w) * h, -1);
    std::deque<XYPair> queue{start};
    dist[size_t(start.y) * w + start.x] = 0;
    while (!queue.empty()) {
      const XYPair t = queue.front();
      queue.pop_front();
      for (int d = 0; d < 4; ++d) {
        XYPair nx = t;
        move_xy_ahead(nx, d, 1, 1);
        if (nx.x < 0 || nx.y < 0 || nx.x >= w || nx.y >= h) continue;
        if (dist[size_t(nx.y) * w + nx.x] >= 0) continue;
        int reason = 0;
        const bool blocked = walker < 0 ? check_wall_edge(t.x, t.y, d, false, true, false)
                                        : npc_try_step_from(npc[size_t(walker)], t, d, reason, grid) &&
                                              reason != step_leader;
        if (blocked) continue;
        dist[size_t(nx.y) * w + nx.x] = dist[size_t(t.y) * w + t.x] + 1;
        queue.push_back(nx);
      }
    }
    return dist;
  }
};

TEST_F(AStar, PathLengthsEqualBreadthFirstDistancesOnRandomGrids) {
  std::mt19937 rng(12345);
  int searched = 0, reachable = 0;
  for (int round = 0; round < 240; ++round) {
    const bool wrap = round % 2 == 1, with_npcs = round % 4 >= 2;
    std::uniform_int_distribution<int> size(3, 14);
    make_map(size(rng), size(rng), wrap);
    random_walls(rng, 0.22);
    for (NPCInst& inst : npc) clear_npc_inst(inst);
    party_at(0, 0);
    cats[0] = CatEntry{-1000, -1000, 0, 0};   // the leader out of the way
    std::uniform_int_distribution<int> rx(0, mapsizetiles.x - 1), ry(0, mapsizetiles.y - 1);
    const XYPair start{rx(rng), ry(rng)}, dest{rx(rng), ry(rng)};
    int walker = -1;
    ObstructionGrid grid;
    if (with_npcs) {
      place(0, 0, start.x, start.y);
      walker = 0;
      for (int k = 1; k <= 4; ++k) place(k, 0, rx(rng), ry(rng));
      build_obstruction_grid(grid, mapsizetiles, 0, false);
    }
    const std::vector<int> dist = bfs(start, walker, with_npcs ? &grid : nullptr);
    AStarPathfinder pf(start, dest, 0);
    pf.calculate(walker, false, false, with_npcs);
    ++searched;
    ASSERT_FALSE(pf.path.empty());
    EXPECT_EQ(pf.path.front(), start);
    const int want = dist[size_t(dest.y) * mapsizetiles.x + dest.x];
    if (want >= 0) {
      ++reachable;
      EXPECT_FALSE(pf.partial);
      EXPECT_EQ(int(pf.path.size()) - 1, want) << "round " << round;
    } else {
      // The nearest reachable tile by squared distance ends the path.
      EXPECT_TRUE(pf.partial);
      int32_t best = INT32_MAX, got = 0;
      for (int y = 0; y < mapsizetiles.y; ++y)
        for (int x = 0; x < mapsizetiles.x; ++x) {
          if (dist[size_t(y) * mapsizetiles.x + x] < 0) continue;
          int32_t sq = 0;
          xypair_wrapped_distance({x, y}, dest, sq);
          best = std::min(best, sq);
        }
      xypair_wrapped_distance(pf.path.back(), dest, got);
      EXPECT_EQ(got, best) << "round " << round;
    }
    // Every step of the path is a free step to a neighbour.
    for (size_t i = 1; i < pf.path.size(); ++i) {
      int32_t sq = 0;
      EXPECT_EQ(xypair_wrapped_distance(pf.path[i - 1], pf.path[i], sq), 1) << "round " << round;
    }
  }
  EXPECT_GT(reachable, 100);
  EXPECT_LT(reachable, searched);
}

TEST_F(AStar, TheLimitStopsOpeningTilesAndOffMapEndsGiveNoPath) {
  make_map(60, 60);
  AStarPathfinder limited({0, 0}, {59, 59}, 50);
  limited.calculate(-1, false, false, false);
  EXPECT_TRUE(limited.partial);
  // Within 50 open or closed tiles the search cannot get far.
  EXPECT_LT(limited.path.size(), 50u);
  AStarPathfinder free_search({0, 0}, {59, 59}, 0);
  free_search.calculate(-1, false, false, false);
  EXPECT_FALSE(free_search.partial);
  EXPECT_EQ(free_search.path.size(), 119u);
  AStarPathfinder off({0, 0}, {60, 3}, 0);
  off.calculate(-1, false, false, false);
  EXPECT_TRUE(off.path.empty());
  AStarPathfinder same({4, 4}, {4, 4}, 0);
  same.calculate(-1, false, false, false);
  EXPECT_EQ(same.path.size(), 1u);
  EXPECT_FALSE(same.partial);
}

TEST_F(AStar, AWalledInStartGivesItselfAsAPartialPathAndTheWrapIsUsed) {
  make_map(12, 6, true);
  set_pass(3, 3, 0x0F);
  AStarPathfinder pf({3, 3}, {8, 3}, 0);
  pf.calculate(-1, false, false, false);
  ASSERT_EQ(pf.path.size(), 1u);
  EXPECT_TRUE(pf.partial);
  AStarPathfinder round({1, 2}, {10, 2}, 0);
  round.calculate(-1, false, false, false);
  EXPECT_EQ(round.path.size(), 4u);   // 1 -> 0 -> 11 -> 10 across the edge
  EXPECT_EQ(round.path[2], (XYPair{11, 2}));
}

TEST_F(AStar, AnOccupiedDestinationEndsBesideIt) {
  make_map(8, 8);
  party_at(0, 7);
  place(0, 0, 1, 1);
  place(1, 0, 5, 1);
  AStarPathfinder pf({1, 1}, {5, 1}, 0);
  pf.calculate(0, false, false, true);
  EXPECT_TRUE(pf.partial);
  EXPECT_EQ(pf.path.back(), (XYPair{4, 1}));
  AStarNode node;
  LogCapture log;
  node.pos = {2, 3};
  EXPECT_EQ(node.parent(), (XYPair{0, 0}));
  EXPECT_TRUE(log.contains("AStarNode.parent: Attempted to access non-existant parent for node 2,3"));
}

}  // namespace
