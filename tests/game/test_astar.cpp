// A* paths against a plain breadth-first search over the same step test, and
// tile for tile against a plain A* written from the rules, on random wall
// grids, cropped and wrapping, with and without NPCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/typedarray.h"
#include "game/astar.h"
#include "game/caterpillar.h"
#include "game/world_walls.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_game.h"
#include "support/log_capture.h"
#include "support_world.h"

namespace {

// The search as its rules read, kept plain: a map-sized grid of AStarNode,
// the open list in a typed array through array_heappush / array_heappop
// with astar_node_compare, and the step test called for every step. The
// pathfinder must give the same tiles, ties included.
struct Plain {
  std::vector<XYPair> path;
  bool partial = false;
};
Plain plain_search(XYPair start, XYPair dest, int32_t limit, int walker, bool leader_blocks, bool hero_mode,
                   bool obstruction) {
  Plain out;
  const int w = mapsizetiles.x, h = mapsizetiles.y;
  if (start.x < 0 || start.y < 0 || start.x >= w || start.y >= h) return out;
  if (dest.x < 0 || dest.y < 0 || dest.x >= w || dest.y >= h) return out;
  if (!obstruction) {
    walker = -1;
    hero_mode = false;
  }
  ObstructionGrid grid;
  if (walker >= 0) build_obstruction_grid(grid, mapsizetiles, walker, false);
  else if (hero_mode) build_obstruction_grid(grid, mapsizetiles, -1, true);
  const ObstructionGrid* g = walker >= 0 || hero_mode ? &grid : nullptr;
  std::vector<AStarNode> nodes(size_t(w) * h);
  auto at = [&](XYPair t) -> AStarNode& { return nodes[size_t(t.y) * w + t.x]; };
  auto estimate = [&](AStarNode& n) {
    int dx = std::abs(dest.x - n.pos.x), dy = std::abs(dest.y - n.pos.y);
    if (map_wraps()) {
      if (dx > w / 2) dx = w - dx;
      if (dy > h / 2) dy = h - dy;
    }
    n.cost_after = dx + dy;
    n.tiebreak = dx * dx + dy * dy;
  };
  TypedArray open = nullptr;
  array_new(&open, 0, 0, &type_table_AStarNode);
  AStarNode* cur = &at(start);
  cur->status = 1;
  cur->pos = start;
  estimate(*cur);
  AStarNode* best = cur;
  int iterations = 0, open_tiles = 0;
  XYPair end{};
  for (;;) {
    if (cur->pos == dest) {
      end = dest;
      break;
    }
    for (int d = 0; d < 4; ++d) {
      XYPair next = cur->pos;
      move_xy_ahead(next, d, 1, 1);
      if (next.x < 0 || next.y < 0 || next.x >= w || next.y >= h) continue;
      AStarNode& n = at(next);
      // Open or closed: a node's parent never changes once it is open.
      if (n.status != 0) continue;
      if (limit > 0 && open_tiles + iterations >= limit) continue;
      int reason = 0;
      bool blocked;
      if (walker >= 0) {
        blocked = npc_try_step_from(npc[size_t(walker)], cur->pos, d, reason, g);
        if (blocked && reason == step_leader && !leader_blocks) blocked = false;
      } else if (hero_mode) {
        blocked = hero_try_step_from(0, cur->pos, d, reason, g);
      } else {
        blocked = check_wall_edge(cur->pos.x, cur->pos.y, d, false, true, false);
      }
      if (blocked) continue;
      ++open_tiles;
      n.status = 1;
      n.pos = next;
      n.parent_pos = cur->pos;
      n.has_parent = -1;
      n.cost_before = cur->cost_before + 1;
      estimate(n);
      array_heappush(&open, &n, astar_node_compare);
    }
    cur->status = 2;
    ++iterations;
    if (cur->tiebreak < best->tiebreak) best = cur;
    if (array_length(open) == 0) {
      end = best->pos;
      break;
    }
    const AStarNode top = *static_cast<AStarNode*>(array_index(open, 0));
    array_heappop(&open, astar_node_compare);
    cur = &at(top.pos);
    --open_tiles;
  }
  array_free(&open);
  for (const AStarNode* n = &at(end);; n = &at(n->parent_pos)) {
    out.path.push_back(n->pos);
    if (n->pos == start || !n->has_parent) break;
  }
  std::reverse(out.path.begin(), out.path.end());
  out.partial = end != dest;
  return out;
}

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

TEST_F(AStar, PathsReachWhatBreadthFirstReachesAndAreNeverShorterOnRandomGrids) {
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
      // Never shorter than the shortest; longer where an open tile kept
      // the parent of a longer route (the case below).
      EXPECT_GE(int(pf.path.size()) - 1, want) << "round " << round;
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

// Walls below (0, 0) and (1, 0) and below (1, 1): row 0 is reached only from
// (2, 1). From (1, 2), (0, 2) and (0, 1) come out first (cost sum 3), then
// (1, 1) beats (2, 2) on the squared distance and opens (2, 1) at cost 4;
// (2, 2) reaches (2, 1) at cost 2 later, but an open tile keeps its parent:
// 7 steps where 5 would do.
TEST_F(AStar, AnOpenTileKeepsItsFirstParentWhenAShorterRouteReachesIt) {
  make_map(3, 3);
  wall_between(0, 0, 2);
  wall_between(1, 0, 2);
  wall_between(1, 1, 2);
  AStarPathfinder pf({1, 2}, {0, 0}, 0);
  pf.calculate(-1, false, false, false);
  const std::vector<XYPair> want{{1, 2}, {0, 2}, {0, 1}, {1, 1}, {2, 1}, {2, 0}, {1, 0}, {0, 0}};
  EXPECT_EQ(pf.path, want);
  EXPECT_FALSE(pf.partial);
  EXPECT_EQ(bfs({1, 2}, -1, nullptr)[0], 5);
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

TEST_F(AStar, EqualsThePlainSearchWithZonesWalkersTheLeaderAndLimits) {
  std::mt19937 rng(4242);
  auto one_in = [&](unsigned n) { return rng() % n == 0; };
  for (int round = 0; round < 600; ++round) {
    // Every fifth map is larger, with a limit far below its size.
    const bool large = round % 5 == 4;
    std::uniform_int_distribution<int> size(large ? 60 : 3, large ? 90 : 16);
    make_map(size(rng), size(rng), one_in(2));
    random_walls(rng, 0.2);
    const int w = mapsizetiles.x, h = mapsizetiles.y;
    std::uniform_int_distribution<int> rx(0, w - 1), ry(0, h - 1);
    // Zone 10000 lets a walker leave its tile through walls; 3 and 4 serve
    // as the zone to stay in and the zone to avoid.
    for (int k = 0; k < w * h / 4; ++k) SetZoneTile(zmap, k % 3 == 0 ? 10000 : 3 + int(rng() % 2), rx(rng), ry(rng));
    for (NPCInst& inst : npc) clear_npc_inst(inst);
    party_at(rx(rng), ry(rng));
    herow[0].xgo = std::array<int, 4>{0, 20, -20, 7}[rng() % 4];   // the leader mid-step
    const int mode = round % 3;   // walls alone, an NPC, the leader
    const XYPair start{rx(rng), ry(rng)}, dest{rx(rng), ry(rng)};
    int walker = -1;
    if (mode == 1) {
      NPCInst& self = place(0, 0, start.x, start.y);
      self.ignore_walls = one_in(6);
      self.not_obstruction = one_in(6);
      walker = 0;
    }
    for (int k = 1; k <= 6; ++k) place(k, k % 3, rx(rng), ry(rng)).not_obstruction = one_in(5);
    def(1).words[npcd_activation] = 2;   // step-on
    NPCDef& own = def(0);
    own.words[15] = one_in(4) ? 3 : 0;   // the NPC's zone
    own.words[16] = one_in(4) ? 4 : 0;   // the NPC's avoided zone
    own.words[17] = one_in(6);           // walls count as map edges
    for (int word : {32, 380}) gmap[size_t(word)] = one_in(5) ? 3 : 0;
    for (int word : {33, 381}) gmap[size_t(word)] = one_in(5) ? 4 : 0;
    for (int bit : {2, 3, 4}) suspend(bit, one_in(6));
    // A pass map of another size than the map leaves the tests to the step
    // functions themselves.
    if (one_in(10)) passmap.high -= 1;
    const int32_t limit = one_in(2) ? int32_t(1 + rng() % (large ? 110 : 40)) : 0;
    const bool leader_blocks = one_in(2);
    const Plain want = plain_search(start, dest, limit, walker, leader_blocks, mode == 2, mode != 0);
    AStarPathfinder pf(start, dest, limit);
    pf.calculate(walker, leader_blocks, mode == 2, mode != 0);
    ASSERT_EQ(pf.path, want.path) << "round " << round;
    EXPECT_EQ(pf.partial, want.partial) << "round " << round;
  }
}

TEST_F(AStar, LargeMapsGiveTheSamePaths) {
  // Walls near the corner of a 200 x 200 map, where a search from (20, 20)
  // to (70, 60) never reaches the map's edge: on larger maps with the same
  // walls it must find the same paths. 2048 x 2048 is the largest shape of
  // the per-tile table, where an unlimited search's open-list entries no
  // longer fit one word; 2100 x 2000 is past that table.
  std::mt19937 rng(99);
  std::vector<std::pair<XYPair, int>> walls;
  std::bernoulli_distribution wall(0.2);
  for (int y = 5; y < 95; ++y)
    for (int x = 5; x < 95; ++x)
      for (int d = 0; d < 4; ++d)
        if (wall(rng)) walls.push_back({{x, y}, d});
  std::vector<std::vector<XYPair>> small_paths;
  for (const XYPair size : {XYPair{200, 200}, XYPair{2048, 2048}, XYPair{2100, 2000}}) {
    make_map(size.x, size.y);
    for (const auto& [t, d] : walls) wall_between(t.x, t.y, d);
    for (NPCInst& inst : npc) clear_npc_inst(inst);
    place(0, 0, 20, 20);
    place(1, 0, 40, 40);
    std::vector<std::vector<XYPair>> paths;
    for (int32_t limit : {0, 30})
      for (int walker : {-1, 0}) {
        AStarPathfinder pf({20, 20}, {70, 60}, limit);
        pf.calculate(walker, false, false, walker >= 0);
        paths.push_back(pf.path);
        EXPECT_EQ(pf.partial, limit > 0);
      }
    if (small_paths.empty()) {
      small_paths = paths;
      ASSERT_GT(paths[0].size(), 91u);
    } else {
      EXPECT_EQ(paths, small_paths);
    }
  }
}

}  // namespace
