// A* over the map's tiles. The per-tile state lives in a table of the tiles
// the search touched (reused between searches through a generation stamp on
// maps of ordinary size), so a search costs what it visits, never the
// map's width times height.
#include "game/astar.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "game/caterpillar.h"
#include "game/needs_script.h"
#include "game/world_walls.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"

const TypeTable type_table_AStarNode = record_type_table<AStarNode>("AStarNode");

namespace {

constexpr int32_t kActivationStepOn = 2;
constexpr int64_t kStampedGridTiles = int64_t(1) << 22;

struct HeapEntry {
  int32_t f, tiebreak, cost_before, node;
};
// std heaps keep the largest on top: invert for smallest cost first.
bool heap_after(const HeapEntry& a, const HeapEntry& b) {
  if (a.f != b.f) return a.f > b.f;
  return a.tiebreak > b.tiebreak;
}

// Tile -> node index for one search.
class NodeTable {
 public:
  void reset(int32_t wide, int32_t high) {
    wide_ = wide;
    nodes.clear();
    map_.clear();
    small_ = int64_t(wide) * high <= kStampedGridTiles;
    if (small_) {
      const size_t n = size_t(wide) * size_t(high);
      if (stamp_.size() < n) {
        stamp_.assign(n, 0);
        slot_.assign(n, 0);
        generation_ = 0;
      }
      if (++generation_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        generation_ = 1;
      }
    }
  }
  // The node of tile t, -1 when the search has not touched it.
  int32_t find(XYPair t) const {
    const int64_t key = int64_t(t.y) * wide_ + t.x;
    if (small_) return stamp_[size_t(key)] == generation_ ? slot_[size_t(key)] : -1;
    auto it = map_.find(key);
    return it == map_.end() ? -1 : it->second;
  }
  int32_t add(XYPair t) {
    const int64_t key = int64_t(t.y) * wide_ + t.x;
    const int32_t index = int32_t(nodes.size());
    nodes.emplace_back();
    nodes.back().pos = t;
    if (small_) {
      stamp_[size_t(key)] = generation_;
      slot_[size_t(key)] = index;
    } else {
      map_[key] = index;
    }
    return index;
  }
  std::vector<AStarNode> nodes;

 private:
  int32_t wide_ = 0;
  bool small_ = true;
  uint32_t generation_ = 0;
  std::vector<uint32_t> stamp_;
  std::vector<int32_t> slot_;
  std::unordered_map<int64_t, int32_t> map_;
};

NodeTable& node_table() {
  static NodeTable table;
  return table;
}

void estimate(AStarNode& node, XYPair dest) {
  int64_t dx = std::llabs(int64_t(dest.x) - node.pos.x), dy = std::llabs(int64_t(dest.y) - node.pos.y);
  if (map_wraps()) {
    if (dx > mapsizetiles.x / 2) dx = mapsizetiles.x - dx;
    if (dy > mapsizetiles.y / 2) dy = mapsizetiles.y - dy;
  }
  node.cost_after = int32_t(dx + dy);
  node.tiebreak = int32_t(std::min<int64_t>(dx * dx + dy * dy, INT32_MAX));
}

bool on_map(XYPair t) { return t.x >= 0 && t.y >= 0 && t.x < mapsizetiles.x && t.y < mapsizetiles.y; }

}  // namespace

XYPair AStarNode::parent() const {
  if (!has_parent)
    debug("AStarNode.parent: Attempted to access non-existant parent for node " + xypair_str(pos));
  return parent_pos;
}

int astar_node_compare(const void* a, const void* b) {
  const AStarNode& x = *static_cast<const AStarNode*>(a);
  const AStarNode& y = *static_cast<const AStarNode*>(b);
  const int64_t fx = int64_t(x.cost_before) + x.cost_after, fy = int64_t(y.cost_before) + y.cost_after;
  if (fx != fy) return fx < fy ? -1 : 1;
  if (x.tiebreak != y.tiebreak) return x.tiebreak < y.tiebreak ? -1 : 1;
  return 0;
}

void build_obstruction_grid(ObstructionGrid& grid, XYPair map_size, int exclude_npc, bool skip_step_on) {
  grid.wide = map_size.x;
  grid.high = map_size.y;
  grid.tiles.clear();
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    const NPCInst& n = npc[size_t(i)];
    if (n.id <= 0 || i == exclude_npc || n.not_obstruction) continue;
    if (skip_step_on && npc_def_of(n)->words[npcd_activation] == kActivationStepOn) continue;
    int32_t tx = int32_t((int64_t(n.x) + n.xgo + 10) / kTileSize);
    int32_t ty = int32_t((int64_t(n.y) + n.ygo + 10) / kTileSize);
    if (tx >= map_size.x) tx = 0;
    if (ty >= map_size.y) ty = 0;
    if (tx < 0 || ty < 0) continue;
    grid.tiles.push_back(int64_t(ty) * map_size.x + tx);
  }
  std::sort(grid.tiles.begin(), grid.tiles.end());
}

AStarPathfinder::AStarPathfinder(XYPair s, XYPair d, int32_t limit)
    : start(s), destination(d), search_limit(limit) {}

void AStarPathfinder::build_path(const AStarNode& end) {
  const NodeTable& table = node_table();
  path.clear();
  path.push_back(end.pos);
  const int64_t most = int64_t(mapsizetiles.x) * mapsizetiles.y + 1;
  const AStarNode* node = &end;
  int64_t rounds = 0;
  while (node->pos != start && node->has_parent) {
    if (++rounds > most) {
      showbug("AStar result path safety check: " + std::to_string(rounds) +
              " iterations is bigger than mapsize");
      break;
    }
    const XYPair p = node->parent_pos;
    path.push_back(p);
    const int32_t at = table.find(p);
    if (at < 0) break;
    node = &table.nodes[size_t(at)];
  }
  std::reverse(path.begin(), path.end());
  partial = end.pos != destination;
}

void AStarPathfinder::calculate(int npc_index, bool leader_blocks, bool hero_mode, bool obstruction) {
  path.clear();
  partial = false;
  if (!on_map(start) || !on_map(destination)) return;
  NodeTable& table = node_table();
  table.reset(mapsizetiles.x, mapsizetiles.y);
  std::vector<HeapEntry> heap;

  NPCInst* walker = npc_index >= 0 && npc_index < kMaxNPCInstances ? &npc[size_t(npc_index)] : nullptr;
  ObstructionGrid grid;
  const ObstructionGrid* use_grid = nullptr;
  if (!obstruction) {
    walker = nullptr;
    hero_mode = false;
  } else if (walker) {
    build_obstruction_grid(grid, mapsizetiles, npc_index, false);
    use_grid = &grid;
  } else if (hero_mode) {
    build_obstruction_grid(grid, mapsizetiles, -1, true);
    use_grid = &grid;
  }

  int32_t current = table.add(start);
  {
    AStarNode& s = table.nodes[size_t(current)];
    s.status = 1;
    estimate(s, destination);
  }
  int32_t best = current;
  int64_t iterations = 0, open_count = 0;
  const int64_t map_tiles = int64_t(mapsizetiles.x) * mapsizetiles.y;

  for (;;) {
    if (table.nodes[size_t(current)].pos == destination) {
      const AStarNode end = table.nodes[size_t(current)];
      build_path(end);
      return;
    }
    const XYPair here = table.nodes[size_t(current)].pos;
    const int32_t here_cost = table.nodes[size_t(current)].cost_before;
    for (int d = 0; d < 4; ++d) {
      XYPair next = here;
      move_xy_ahead(next, d, 1, 1);
      if (!on_map(next)) continue;
      int32_t at = table.find(next);
      if (at >= 0 && table.nodes[size_t(at)].status == 2) continue;
      const bool is_open = at >= 0 && table.nodes[size_t(at)].status == 1;
      if (is_open) {
        // Reached again: a shorter route becomes its parent.
        AStarNode& n = table.nodes[size_t(at)];
        if (here_cost + 1 >= n.cost_before) continue;
      } else if (search_limit > 0 && open_count + iterations >= search_limit) {
        continue;
      }
      bool blocked;
      int reason = 0;
      if (walker) {
        blocked = npc_try_step_from(*walker, here, d, reason, use_grid);
        if (blocked && reason == step_leader && !leader_blocks) blocked = false;
      } else if (hero_mode) {
        blocked = hero_try_step_from(0, here, d, reason, use_grid);
      } else {
        blocked = check_wall_edge(here.x, here.y, d, false, true, false);
      }
      if (blocked) continue;
      if (at < 0) {
        at = table.add(next);
        ++open_count;
      }
      AStarNode& n = table.nodes[size_t(at)];
      n.status = 1;
      n.parent_pos = here;
      n.has_parent = -1;
      n.cost_before = here_cost + 1;
      estimate(n, destination);
      heap.push_back({n.cost_before + n.cost_after, n.tiebreak, n.cost_before, at});
      std::push_heap(heap.begin(), heap.end(), heap_after);
    }
    AStarNode& cur = table.nodes[size_t(current)];
    if (cur.status != 1) showbug("A*: open list corrupted");
    cur.status = 2;
    ++iterations;
    if (cur.tiebreak < table.nodes[size_t(best)].tiebreak) best = current;

    // The next open tile; copies left behind by a shorter route are skipped.
    current = -1;
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), heap_after);
      const HeapEntry e = heap.back();
      heap.pop_back();
      const AStarNode& n = table.nodes[size_t(e.node)];
      if (n.status != 1 || n.cost_before != e.cost_before) continue;
      current = e.node;
      --open_count;
      break;
    }
    if (current < 0) {
      const AStarNode end = table.nodes[size_t(best)];
      build_path(end);
      return;
    }
    if (iterations > map_tiles) {
      showbug("A* infinite loop: " + std::to_string(iterations) + " iterations is bigger than mapsize");
      path.clear();
      return;
    }
  }
}

bool copy_path_to_npc_extra(TypedArray* extra, const AStarPathfinder& pf, XYPair destination,
                            bool append, bool skip_first) {
  const size_t first = skip_first && !pf.path.empty() ? 1 : 0;
  const int32_t count = int32_t(2 * (pf.path.size() - first));
  const int32_t old_length = extra && *extra ? array_length(*extra) : 0;
  if (bulk_resize_extra(extra, count, append) < 0) {
    scripterr("Extra data allocation failed, discarding the pathfinding data", 5, nullptr);
    return false;
  }
  int32_t at = append ? old_length : 0;
  for (size_t i = first; i < pf.path.size(); ++i) {
    *static_cast<int32_t*>(array_index(*extra, at++)) = pf.path[i].x;
    *static_cast<int32_t*>(array_index(*extra, at++)) = pf.path[i].y;
  }
  return !pf.path.empty() && pf.path.back() == destination;
}

bool astar_path_to_extra(TypedArray* extra, int npc_index, XYPair start, XYPair destination, int32_t limit,
                         bool append, bool skip_first) {
  AStarPathfinder pf(start, destination, limit);
  pf.calculate(npc_index, false, npc_index < 0, true);
  return copy_path_to_npc_extra(extra, pf, destination, append, skip_first);
}
