// A* over the map's tiles. A search keeps its per-tile state in tables reused
// between searches through generation marks, and reduces the step test to
// bit tests on the pass map and an occupancy bitmap, gathering what depends
// only on the walker once per search: a search costs what it visits, never
// the map's width times height.
#include "game/astar.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "game/astar_open_list.h"
#include "game/astar_tables.h"
#include "game/caterpillar.h"
#include "game/needs_script.h"
#include "game/world_walls.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_game.h"

const TypeTable type_table_AStarNode = record_type_table<AStarNode>("AStarNode");

namespace {

using namespace astar_detail;

constexpr int32_t kActivationStepOn = 2;
constexpr int32_t kZoneLeaveThroughWalls = 10000;
// Maps up to this many tiles get a flat table (8 bytes a tile, kept
// between searches); larger ones a hash table of the tiles touched.
constexpr int64_t kFlatTableTiles = int64_t(1) << 22;
// Limits up to this use a LocalTable when the map is much larger.
constexpr int32_t kLocalLimitMost = 1 << 16;

bool on_map(XYPair t) { return t.x >= 0 && t.y >= 0 && t.x < mapsizetiles.x && t.y < mapsizetiles.y; }

struct SearchTables {
  FlatTable flat;
  LocalTable local;
  MapTable map;
  std::vector<PackedKeys::Entry> packed_open;
  std::vector<WideKeys::Entry> wide_open;
  std::vector<uint64_t> occupied;     // one bit a tile, all clear between searches
  std::vector<int64_t> marked;        // the bits set for the current search
};

SearchTables& tables() {
  static SearchTables t;
  return t;
}

// Calls f(tile index) for every tile build_obstruction_grid marks.
template <class F>
void for_each_obstructed_tile(XYPair map_size, int exclude_npc, bool skip_step_on, F&& f) {
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    const NPCInst& n = npc[size_t(i)];
    if (n.id <= 0 || i == exclude_npc || n.not_obstruction) continue;
    if (skip_step_on && npc_def_of(n)->words[npcd_activation] == kActivationStepOn) continue;
    int32_t tx = int32_t((int64_t(n.x) + n.xgo + 10) / kTileSize);
    int32_t ty = int32_t((int64_t(n.y) + n.ygo + 10) / kTileSize);
    if (tx >= map_size.x) tx = 0;
    if (ty >= map_size.y) ty = 0;
    if (tx < 0 || ty < 0) continue;
    f(int64_t(ty) * map_size.x + tx);
  }
}

// Sets the occupancy bits for one search and clears them when it ends.
class OccupiedBits {
 public:
  OccupiedBits(SearchTables& t, size_t tiles, int exclude_npc, bool skip_step_on) : t_(t) {
    const size_t words = (tiles + 63) / 64;
    if (t_.occupied.size() < words) t_.occupied.assign(words, 0);
    t_.marked.clear();
    for_each_obstructed_tile(mapsizetiles, exclude_npc, skip_step_on, [&](int64_t i) {
      t_.occupied[size_t(i) >> 6] |= uint64_t(1) << (i & 63);
      t_.marked.push_back(i);
    });
  }
  ~OccupiedBits() {
    for (int64_t i : t_.marked) t_.occupied[size_t(i) >> 6] = 0;
  }
  OccupiedBits(const OccupiedBits&) = delete;
  OccupiedBits& operator=(const OccupiedBits&) = delete;

 private:
  SearchTables& t_;
};

// The step tests answer for the four neighbours of a tile at once: free()
// gives, among the directions whose neighbour is on the map (onmap), those a
// step may be tried in; step_free() then tests one of them. Both are free of
// side effects, so their order does not change the search.
//
// BitStepper: the step test as bit tests (see StepRules), all in free(); the
// pass map has the map's size. Zones: the walker has a zone to stay in or
// to avoid, or zone 10000 lets it leave a tile through its walls; without
// them no zone is ever asked about. zone_cells: the zone map has the map's
// size, so that a tile in no zone at all is known without asking
// CheckZoneAtTile.
template <bool Zones>
class BitStepper {
 public:
  BitStepper(const StepRules& rules, bool leader, const uint64_t* occupied, bool zone_cells)
      : r_(rules),
        zone_cells_(zone_cells),
        walls_(rules.walls),
        occupied_(occupied),
        pass_(passmap.data.data()),
        wide_(mapsizetiles.x),
        wraps_(map_wraps()),
        step_{size_t(-intptr_t(wide_)), 1, size_t(wide_), size_t(-1)},
        leader_index_(leader && on_map(rules.leader_tile) ? index(rules.leader_tile) : SIZE_MAX),
        leave_through_walls_(r_.walls && zone_recorded(kZoneLeaveThroughWalls)) {}
  // Whether a walker with these rules needs the zone tests.
  static bool needs_zones(const StepRules& r) {
    return r.zone > 0 || r.avoid > 0 || (r.walls && zone_recorded(kZoneLeaveThroughWalls));
  }
  unsigned free(XYPair t, const XYPair* next, unsigned onmap) const {
    const size_t here = index(t);
    unsigned blocked = 0;
    if (walls_) {
      blocked = pass_[here] & 15u;
      if constexpr (Zones)
        if (blocked && leave_through_walls_ && in_zone(kZoneLeaveThroughWalls, t)) blocked = 0;
    }
    for (int d = 0; d < 4; ++d) {
      // A neighbour off the map reads the tile itself; onmap drops the answer.
      const size_t i = !((onmap >> d) & 1) ? here : wraps_ ? index(next[d]) : here + step_[d];
      unsigned b = unsigned(i == leader_index_);
      if (walls_) b |= (pass_[i] >> ((d + 2) & 3)) & 1u;
      if (occupied_) b |= unsigned(occupied_[i >> 6] >> (i & 63)) & 1u;
      blocked |= b << d;
    }
    unsigned todo = onmap & ~blocked;
    if constexpr (Zones) {
      for (unsigned left = todo; left; left &= left - 1) {
        const int d = std::countr_zero(left);
        if ((r_.zone > 0 && !in_zone(r_.zone, next[d])) || (r_.avoid > 0 && in_zone(r_.avoid, next[d])))
          todo &= ~(1u << d);
      }
    }
    return todo;
  }
  bool step_free(XYPair, int, XYPair) const { return true; }

 private:
  size_t index(XYPair t) const { return size_t(t.y) * size_t(wide_) + size_t(t.x); }
  bool in_zone(int32_t id, XYPair t) const {
    if (zone_cells_ && !tile_in_some_zone(zmap, t.x, t.y)) return false;
    return CheckZoneAtTile(zmap, id, t.x, t.y) != 0;
  }
  // A tile joins a zone only through SetZoneTile, which records the zone:
  // without a record no tile is in it.
  static bool zone_recorded(int32_t id) {
    for (const ZoneInfo& z : zmap.zones)
      if (z.id == id) return true;
    return false;
  }
  StepRules r_;
  bool zone_cells_, walls_;
  const uint64_t* occupied_;
  const uint8_t* pass_;
  int32_t wide_;
  bool wraps_;
  size_t step_[4];        // index differences to the neighbours, on a map that does not wrap
  size_t leader_index_;   // SIZE_MAX: the leader blocks no tile
  bool leave_through_walls_;
};

// CallStepper: the step test itself, for what the bit tests cannot answer;
// asked only for steps the search would take.
class CallStepper {
 public:
  CallStepper(NPCInst* walker, bool leader_blocks, bool hero_mode, const ObstructionGrid* grid)
      : walker_(walker), leader_blocks_(leader_blocks), hero_mode_(hero_mode), grid_(grid) {}
  unsigned free(XYPair, const XYPair*, unsigned onmap) const { return onmap; }
  bool step_free(XYPair t, int d, XYPair) const {
    int reason = 0;
    if (walker_) {
      const bool blocked = npc_try_step_from(*walker_, t, d, reason, grid_);
      return !blocked || (reason == step_leader && !leader_blocks_);
    }
    if (hero_mode_) return !hero_try_step_from(0, t, d, reason, grid_);
    return !check_wall_edge(t.x, t.y, d, false, true, false);
  }

 private:
  NPCInst* walker_;
  bool leader_blocks_, hero_mode_;
  const ObstructionGrid* grid_;
};

class Search {
 public:
  explicit Search(AStarPathfinder& pf)
      : pf_(pf), wraps_(map_wraps()), size_(mapsizetiles), half_(XYPair{size_.x / 2, size_.y / 2}) {}

  // Resets the table and runs the search with the narrowest open-list
  // entries that hold what it can reach.
  template <class Table, class Stepper>
  void run(Table& table, SearchTables& t, Stepper& step) {
    table.reset(size_.x, size_.y, pf_.search_limit);
    const int64_t tiles = int64_t(size_.x) * size_.y;
    // At most limit tiles besides the start open, so no cost exceeds it.
    const int64_t most_cost =
        pf_.search_limit > 0 ? std::min<int64_t>(tiles, int64_t(pf_.search_limit) + 1) : tiles;
    const int64_t most_dx = wraps_ ? half_.x : size_.x - 1, most_dy = wraps_ ? half_.y : size_.y - 1;
    const uint64_t most_tiebreak = uint64_t(std::min<int64_t>(most_dx * most_dx + most_dy * most_dy, INT32_MAX));
    PackedKeys packed;
    if (packed.fit(uint64_t(most_cost + most_dx + most_dy), most_tiebreak, uint64_t(table.capacity() - 1)))
      search(table, OpenList<PackedKeys>(t.packed_open, packed), packed, step);
    else
      search(table, OpenList<WideKeys>(t.wide_open, WideKeys{}), WideKeys{}, step);
  }

 private:
  template <class Table, class Keys, class Stepper>
  void search(Table& table, OpenList<Keys>&& open, const Keys& keys, Stepper& step) {
    const int32_t limit = pf_.search_limit;
    const uint32_t open_mark = table.open_mark(), closed_mark = open_mark + 1;
    const int64_t map_tiles = int64_t(size_.x) * size_.y;
    const XYPair destination = pf_.destination;

    const int32_t start = table.find(pf_.start);
    table.open(start, pf_.start, 0, -1, 0);
    int32_t current = start, here_cost = 0;
    XYPair here = pf_.start;
    uint32_t here_tiebreak = estimate(here).tiebreak;
    int32_t best = current;
    uint32_t best_tiebreak = here_tiebreak;
    int64_t iterations = 0, open_count = 0;

    for (;;) {
      if (here == destination) {
        build_path(table, current);
        return;
      }
      XYPair next[4];
      unsigned todo = step.free(here, next, neighbours(here, next));
      // The tile this one was reached from is closed: no need to look.
      if (current != start) todo &= ~(1u << ((table.came(current) + 2) & 3));
      for (; todo; todo &= todo - 1) {
        const int d = std::countr_zero(todo);
        const int32_t at = table.find(next[d]);
        const uint32_t mark = table.mark(at);
        // A tile keeps the parent it was first opened from, even when a
        // shorter route reaches it while it is still open: NPCs walk the
        // routes this pathfinder has always given, which where routes tie
        // on cost sum can be longer than the shortest. So each tile enters
        // the open list once.
        if (mark == closed_mark || mark == open_mark) continue;
        if (limit > 0 && open_count + iterations >= limit) continue;
        if (!step.step_free(here, d, next[d])) continue;
        ++open_count;
        table.open(at, next[d], here_cost + 1, current, d);
        const Estimate e = estimate(next[d]);
        open.push(keys.make(uint32_t(here_cost + 1 + e.after), e.tiebreak, at));
      }
      if (table.mark(current) != open_mark) showbug("A*: open list corrupted");
      table.close(current);
      ++iterations;
      if (here_tiebreak < best_tiebreak) {
        best = current;
        best_tiebreak = here_tiebreak;
      }

      // The next open tile: each tile enters the open list once.
      if (open.empty()) {
        build_path(table, best);
        return;
      }
      const auto e = open.pop();
      current = keys.slot(e);
      here = table.pos(current);
      here_cost = table.cost(current);
      here_tiebreak = keys.tiebreak(e);
      --open_count;
      if (iterations > map_tiles) {
        showbug("A* infinite loop: " + std::to_string(iterations) + " iterations is bigger than mapsize");
        pf_.path.clear();
        return;
      }
    }
  }

  struct Estimate {
    int32_t after;       // |dx| + |dy|
    uint32_t tiebreak;   // dx^2 + dy^2
  };
  // The estimate to the destination, the shorter way round on a wrapping
  // map. Both tiles are on the map, so the differences cannot overflow.
  Estimate estimate(XYPair t) const {
    int32_t dx = pf_.destination.x - t.x, dy = pf_.destination.y - t.y;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    if (wraps_) {
      if (dx > half_.x) dx = size_.x - dx;
      if (dy > half_.y) dy = size_.y - dy;
    }
    const int64_t squares = int64_t(dx) * dx + int64_t(dy) * dy;
    return Estimate{dx + dy, uint32_t(std::min<int64_t>(squares, INT32_MAX))};
  }
  // The tiles one step from t in directions 0 to 3 (move_xy_ahead with
  // unit 1); the result has bit d set when next[d] lies on the map.
  [[gnu::always_inline]] unsigned neighbours(XYPair t, XYPair* next) const {
    next[0] = XYPair{t.x, t.y - 1};
    next[1] = XYPair{t.x + 1, t.y};
    next[2] = XYPair{t.x, t.y + 1};
    next[3] = XYPair{t.x - 1, t.y};
    if (wraps_) {
      if (t.y == 0) next[0].y = size_.y - 1;
      if (t.x == size_.x - 1) next[1].x = 0;
      if (t.y == size_.y - 1) next[2].y = 0;
      if (t.x == 0) next[3].x = size_.x - 1;
      return 15u;
    }
    return unsigned(t.y > 0) | unsigned(t.x < size_.x - 1) << 1 | unsigned(t.y < size_.y - 1) << 2 |
           unsigned(t.x > 0) << 3;
  }
  template <class Table>
  void build_path(Table& table, int32_t end) {
    std::vector<XYPair>& path = pf_.path;
    path.clear();
    const XYPair end_pos = table.pos(end);
    path.push_back(end_pos);
    const int64_t most = int64_t(size_.x) * size_.y + 1;
    int32_t at = end;
    int64_t rounds = 0;
    while (table.pos(at) != pf_.start && table.parent(at) >= 0) {
      if (++rounds > most) {
        showbug("AStar result path safety check: " + std::to_string(rounds) + " iterations is bigger than mapsize");
        break;
      }
      at = table.parent(at);
      path.push_back(table.pos(at));
    }
    std::reverse(path.begin(), path.end());
    pf_.partial = end_pos != pf_.destination;
  }

  AStarPathfinder& pf_;
  bool wraps_;
  XYPair size_, half_;
};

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
  for_each_obstructed_tile(map_size, exclude_npc, skip_step_on, [&](int64_t i) { grid.tiles.push_back(i); });
  std::sort(grid.tiles.begin(), grid.tiles.end());
}

AStarPathfinder::AStarPathfinder(XYPair s, XYPair d, int32_t limit)
    : start(s), destination(d), search_limit(limit) {}

void AStarPathfinder::calculate(int npc_index, bool leader_blocks, bool hero_mode, bool obstruction) {
  path.clear();
  partial = false;
  if (!on_map(start) || !on_map(destination)) return;

  NPCInst* walker = npc_index >= 0 && npc_index < kMaxNPCInstances ? &npc[size_t(npc_index)] : nullptr;
  if (!obstruction) {
    walker = nullptr;
    hero_mode = false;
  }
  const bool walkers_occupy = walker || hero_mode;
  const int exclude = walker ? npc_index : -1;
  const bool skip_step_on = !walker;

  StepRules rules;
  rules.walls = true;
  if (walker) rules = npc_step_rules(*walker);
  else if (hero_mode) rules = hero_step_rules();

  SearchTables& t = tables();
  Search search(*this);
  const int64_t tiles = int64_t(mapsizetiles.x) * mapsizetiles.y;
  const bool flat = tiles <= kFlatTableTiles;
  const bool local =
      search_limit > 0 && search_limit <= kLocalLimitMost && (!flat || int64_t(search_limit) * 64 < tiles);
  auto run = [&](auto& step) {
    if (local) search.run(t.local, t, step);
    else if (flat) search.run(t.flat, t, step);
    else search.run(t.map, t, step);
  };
  const bool bits = flat && !rules.per_tile_walls && passmap.wide == mapsizetiles.x &&
                    passmap.high == mapsizetiles.y && int64_t(passmap.data.size()) >= tiles;
  if (bits) {
    const bool zone_cells = zmap.wide == mapsizetiles.x && zmap.high == mapsizetiles.y;
    const bool leader = rules.leader && leader_blocks;
    auto with_occupancy = [&](const uint64_t* occupied) {
      if (BitStepper<true>::needs_zones(rules)) {
        BitStepper<true> step(rules, leader, occupied, zone_cells);
        run(step);
      } else {
        BitStepper<false> step(rules, leader, occupied, zone_cells);
        run(step);
      }
    };
    if (walkers_occupy && rules.obstruction) {
      OccupiedBits occupied(t, size_t(tiles), exclude, skip_step_on);
      with_occupancy(t.occupied.data());
    } else {
      with_occupancy(nullptr);
    }
    return;
  }
  ObstructionGrid grid;
  if (walkers_occupy) build_obstruction_grid(grid, mapsizetiles, exclude, skip_step_on);
  CallStepper step(walker, leader_blocks, hero_mode, walkers_occupy ? &grid : nullptr);
  run(step);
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
