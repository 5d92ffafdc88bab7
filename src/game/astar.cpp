// A* over the map's tiles. A search keeps its per-tile state in tables reused
// between searches through generation marks, and reduces the step test to
// bit tests on the pass map and an occupancy bitmap, gathering what depends
// only on the walker once per search: a search costs what it visits, never
// the map's width times height.
#include "game/astar.h"

#include <algorithm>
#include <bit>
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
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_game.h"

const TypeTable type_table_AStarNode = record_type_table<AStarNode>("AStarNode");

namespace {

constexpr int32_t kActivationStepOn = 2;
constexpr int32_t kZoneLeaveThroughWalls = 10000;
// Maps up to this many tiles get a flat table (12 bytes and one bit a tile,
// kept between searches); larger ones a hash table of the tiles touched.
constexpr int64_t kFlatTableTiles = int64_t(1) << 22;
// Limits up to this use a LocalTable when the map is much larger.
constexpr int32_t kLocalLimitMost = 1 << 16;

// Three tables of the search state of the tiles a search reaches, all with
// one interface: find gives a tile's slot (for a tile not reached yet, the
// slot it would take), mark says whether the slot is open (the table's open
// mark), closed (that plus 1) or not reached (anything else).
//
// FlatTable: one entry per tile of the map, reused between searches by
// bumping the marks.
class FlatTable {
 public:
  void reset(int32_t wide, int32_t high, int32_t) {
    wide_ = wide;
    reciprocal_ = (uint64_t(1) << 63) / uint64_t(wide) + 1;
    const size_t n = size_t(wide) * size_t(high);
    if (marks_.size() < n) {
      marks_.assign(n, 0);
      cost_.assign(n, 0);
      parent_.assign(n, -1);
      open_ = 0;
    }
    open_ += 2;
    if (open_ == 0) {   // the marks wrapped: start over
      std::fill(marks_.begin(), marks_.end(), 0);
      open_ = 2;
    }
  }
  uint32_t open_mark() const { return open_; }
  int32_t find(XYPair t) const { return t.y * wide_ + t.x; }
  uint32_t mark(int32_t slot) const { return marks_[size_t(slot)]; }
  void open(int32_t slot, XYPair, int32_t cost, int32_t parent) {
    marks_[size_t(slot)] = open_;
    cost_[size_t(slot)] = cost;
    parent_[size_t(slot)] = parent;
  }
  void close(int32_t slot) { marks_[size_t(slot)] = open_ + 1; }
  int32_t cost(int32_t slot) const { return cost_[size_t(slot)]; }
  int32_t parent(int32_t slot) const { return parent_[size_t(slot)]; }
  XYPair pos(int32_t slot) const {
    // slot / wide_ by a multiplication: exact as slot and wide_ are below 2^22.
    const int32_t y = int32_t((unsigned __int128)uint32_t(slot) * reciprocal_ >> 63);
    return XYPair{slot - y * wide_, y};
  }

 private:
  int32_t wide_ = 0;
  uint64_t reciprocal_ = 0;   // 2^63 / wide_, rounded up
  uint32_t open_ = 0;
  std::vector<uint32_t> marks_;   // apart from the rest: the test every tried step makes
  std::vector<int32_t> cost_, parent_;
};

// LocalTable: for a search whose limit is small beside the map, an
// open-addressing hash table of twice the tiles it may open, which stays in
// the cache from one search to the next (a flat table's entries would be
// spread over the whole map).
class LocalTable {
 public:
  // At most limit tiles besides the start are ever opened.
  void reset(int32_t, int32_t, int32_t limit) {
    size_t capacity = 64;
    while (capacity < 2 * size_t(limit) + 4) capacity *= 2;
    mask_ = capacity - 1;
    shift_ = 64;
    for (size_t c = capacity; c > 1; c >>= 1) --shift_;
    if (entries_.size() < capacity) {
      entries_.assign(capacity, Entry{});
      open_ = 0;
    }
    open_ += 2;
    if (open_ == 0) {
      for (Entry& e : entries_) e.mark = 0;
      open_ = 2;
    }
  }
  uint32_t open_mark() const { return open_; }
  int32_t find(XYPair t) const {
    // Fibonacci hashing: the high bits of the product mix both coordinates.
    size_t i = size_t(((uint64_t(uint32_t(t.x)) << 32 | uint32_t(t.y)) * 0x9E3779B97F4A7C15ull) >> shift_);
    while (entries_[i].mark - open_ < 2) {
      if (entries_[i].x == t.x && entries_[i].y == t.y) break;
      i = (i + 1) & mask_;
    }
    return int32_t(i);
  }
  uint32_t mark(int32_t slot) const { return entries_[size_t(slot)].mark; }
  void open(int32_t slot, XYPair t, int32_t cost, int32_t parent) {
    entries_[size_t(slot)] = Entry{open_, cost, t.x, t.y, parent};
  }
  void close(int32_t slot) { entries_[size_t(slot)].mark = open_ + 1; }
  int32_t cost(int32_t slot) const { return entries_[size_t(slot)].cost; }
  int32_t parent(int32_t slot) const { return entries_[size_t(slot)].parent; }
  XYPair pos(int32_t slot) const { return XYPair{entries_[size_t(slot)].x, entries_[size_t(slot)].y}; }

 private:
  struct Entry {
    uint32_t mark = 0;
    int32_t cost = 0, x = 0, y = 0, parent = -1;
  };
  size_t mask_ = 0;
  int shift_ = 64;
  uint32_t open_ = 0;
  std::vector<Entry> entries_;
};

// MapTable: on a map too large for a flat table, the tiles the search
// touches.
class MapTable {
 public:
  void reset(int32_t wide, int32_t, int32_t) {
    wide_ = wide;
    slots_.clear();
    entries_.clear();
  }
  uint32_t open_mark() const { return 2; }
  int32_t find(XYPair t) {
    const auto [it, added] = slots_.try_emplace(int64_t(t.y) * wide_ + t.x, int32_t(entries_.size()));
    if (added) entries_.push_back(Entry{0, 0, -1, t});
    return it->second;
  }
  uint32_t mark(int32_t slot) const { return entries_[size_t(slot)].mark; }
  void open(int32_t slot, XYPair, int32_t cost, int32_t parent) {
    Entry& e = entries_[size_t(slot)];
    e.mark = 2;
    e.cost = cost;
    e.parent = parent;
  }
  void close(int32_t slot) { entries_[size_t(slot)].mark = 3; }
  int32_t cost(int32_t slot) const { return entries_[size_t(slot)].cost; }
  int32_t parent(int32_t slot) const { return entries_[size_t(slot)].parent; }
  XYPair pos(int32_t slot) const { return entries_[size_t(slot)].pos; }

 private:
  struct Entry {
    uint32_t mark;
    int32_t cost, parent;
    XYPair pos;
  };
  int64_t wide_ = 0;
  std::unordered_map<int64_t, int32_t> slots_;
  std::vector<Entry> entries_;
};

// The open list: a binary heap of node copies, smallest cost sum first, then
// smallest tie-break, sifted exactly as array_heappush and array_heappop sift
// so that fully tied tiles come out in the same order.
struct OpenEntry {
  uint64_t key;   // cost sum << 32 | tie-break: one comparison orders both
  int32_t slot;
  int32_t cost_before;
};

class OpenList {
 public:
  void clear() { heap_.clear(); }
  bool empty() const { return heap_.empty(); }
  void push(const OpenEntry& value) {
    size_t i = heap_.size();
    heap_.push_back(value);
    while (i > 0) {
      const size_t parent = (i - 1) >> 1;
      if (heap_[parent].key <= value.key) break;
      heap_[i] = heap_[parent];
      i = parent;
    }
    heap_[i] = value;
  }
  OpenEntry pop() {
    const OpenEntry top = heap_[0];
    const size_t n = heap_.size() - 1;
    const OpenEntry last = heap_[n];
    size_t i = 0;
    if (n > 1) {
      size_t child = 1;
      while (child < n) {
        // Ties go to the right child; computed without a branch, as the
        // choice is a coin toss to the processor.
        const size_t right = child + 1;
        const size_t k = child + size_t(right < n && heap_[right].key <= heap_[child].key);
        if (last.key <= heap_[k].key) break;
        heap_[i] = heap_[k];
        i = k;
        child = 2 * k + 1;
      }
    }
    if (n >= 1) heap_[i] = last;
    heap_.pop_back();
    return top;
  }

 private:
  std::vector<OpenEntry> heap_;
};

struct SearchTables {
  FlatTable flat;
  LocalTable local;
  MapTable map;
  OpenList open;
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
// pass map has the map's size. zone_cells: the zone map has it too, so that a
// tile in no zone at all is known without asking CheckZoneAtTile.
class BitStepper {
 public:
  BitStepper(const StepRules& rules, bool leader, const uint64_t* occupied, bool zone_cells)
      : r_(rules), leader_(leader), zone_cells_(zone_cells), occupied_(occupied), pass_(passmap.data.data()),
        wide_(mapsizetiles.x), leave_through_walls_(r_.walls && zone_recorded(kZoneLeaveThroughWalls)) {}
  unsigned free(XYPair t, const XYPair* next, unsigned onmap) const {
    unsigned blocked = 0;
    if (r_.walls) {
      blocked = pass_[index(t)] & 15u;
      if (blocked && leave_through_walls_ && in_zone(kZoneLeaveThroughWalls, t)) blocked = 0;
    }
    for (int d = 0; d < 4; ++d) {
      if (!((onmap >> d) & 1)) continue;
      const XYPair n = next[d];
      const size_t i = index(n);
      unsigned b = 0;
      if (r_.walls) b |= (pass_[i] >> ((d + 2) & 3)) & 1u;
      if (occupied_) b |= unsigned(occupied_[i >> 6] >> (i & 63)) & 1u;
      if (leader_) b |= unsigned(n == r_.leader_tile);
      if (r_.zone > 0 && !b) b |= unsigned(!in_zone(r_.zone, n));
      if (r_.avoid > 0 && !b) b |= unsigned(in_zone(r_.avoid, n));
      blocked |= b << d;
    }
    return onmap & ~blocked;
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
  bool leader_, zone_cells_;
  const uint64_t* occupied_;
  const uint8_t* pass_;
  int32_t wide_;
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
  explicit Search(AStarPathfinder& pf) : pf_(pf), wraps_(map_wraps()), size_(mapsizetiles) {}

  template <class Table, class Stepper>
  void run(Table& table, OpenList& open, Stepper& step) {
    const int32_t limit = pf_.search_limit;
    table.reset(size_.x, size_.y, limit);
    open.clear();
    const uint32_t open_mark = table.open_mark(), closed_mark = open_mark + 1;
    const int64_t map_tiles = int64_t(size_.x) * size_.y;

    int32_t current = table.find(pf_.start), here_cost = 0, here_tiebreak = 0, after = 0;
    table.open(current, pf_.start, 0, -1);
    estimate(pf_.start, after, here_tiebreak);
    int32_t best = current, best_tiebreak = here_tiebreak;
    int64_t iterations = 0, open_count = 0;

    for (;;) {
      const XYPair here = table.pos(current);
      if (here == pf_.destination) {
        build_path(table, current);
        return;
      }
      XYPair next[4];
      unsigned onmap = 0;
      for (int d = 0; d < 4; ++d) {
        next[d] = here;
        onmap |= unsigned(neighbour(next[d], d)) << d;
      }
      for (unsigned todo = step.free(here, next, onmap); todo; todo &= todo - 1) {
        const int d = std::countr_zero(todo);
        const int32_t at = table.find(next[d]);
        const uint32_t mark = table.mark(at);
        if (mark == closed_mark) continue;
        const bool is_open = mark == open_mark;
        if (is_open) {
          // Reached again: a shorter route becomes its parent.
          if (here_cost + 1 >= table.cost(at)) continue;
        } else if (limit > 0 && open_count + iterations >= limit) {
          continue;
        }
        if (!step.step_free(here, d, next[d])) continue;
        if (!is_open) ++open_count;
        int32_t tiebreak = 0;
        table.open(at, next[d], here_cost + 1, current);
        estimate(next[d], after, tiebreak);
        const uint64_t f = uint64_t(uint32_t(here_cost + 1)) + uint32_t(after);
        open.push({f << 32 | uint32_t(tiebreak), at, here_cost + 1});
      }
      if (table.mark(current) != open_mark) showbug("A*: open list corrupted");
      table.close(current);
      ++iterations;
      if (here_tiebreak < best_tiebreak) {
        best = current;
        best_tiebreak = here_tiebreak;
      }

      // The next open tile. A tile reached again by a shorter route left
      // its older copy behind, with a larger cost sum: the newer copy comes
      // out first and closes the tile, so a copy of a closed tile is stale.
      current = -1;
      while (!open.empty()) {
        const OpenEntry e = open.pop();
        if (table.mark(e.slot) != open_mark) continue;
        current = e.slot;
        here_cost = e.cost_before;
        here_tiebreak = int32_t(uint32_t(e.key));
        --open_count;
        break;
      }
      if (current < 0) {
        build_path(table, best);
        return;
      }
      if (iterations > map_tiles) {
        showbug("A* infinite loop: " + std::to_string(iterations) + " iterations is bigger than mapsize");
        pf_.path.clear();
        return;
      }
    }
  }

 private:
  // |dx| + |dy| and dx^2 + dy^2 to the destination, the shorter way round
  // on a wrapping map.
  void estimate(XYPair t, int32_t& after, int32_t& tiebreak) const {
    int64_t dx = std::llabs(int64_t(pf_.destination.x) - t.x), dy = std::llabs(int64_t(pf_.destination.y) - t.y);
    if (wraps_) {
      if (dx > size_.x / 2) dx = size_.x - dx;
      if (dy > size_.y / 2) dy = size_.y - dy;
    }
    after = int32_t(dx + dy);
    tiebreak = int32_t(std::min<int64_t>(dx * dx + dy * dy, INT32_MAX));
  }
  // The tile one step from t in direction d (move_xy_ahead with unit 1);
  // false when it lies outside the map.
  bool neighbour(XYPair& t, int d) const {
    switch (d) {
      case 0: --t.y; break;
      case 1: ++t.x; break;
      case 2: ++t.y; break;
      default: --t.x; break;
    }
    if (wraps_) {
      if (t.x < 0) t.x += size_.x;
      else if (t.x >= size_.x) t.x -= size_.x;
      if (t.y < 0) t.y += size_.y;
      else if (t.y >= size_.y) t.y -= size_.y;
      return true;
    }
    return t.x >= 0 && t.y >= 0 && t.x < size_.x && t.y < size_.y;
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
  XYPair size_;
};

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
    if (local) search.run(t.local, t.open, step);
    else if (flat) search.run(t.flat, t.open, step);
    else search.run(t.map, t.open, step);
  };
  const bool bits = flat && !rules.per_tile_walls && passmap.wide == mapsizetiles.x &&
                    passmap.high == mapsizetiles.y && int64_t(passmap.data.size()) >= tiles;
  if (bits) {
    const bool zones = zmap.wide == mapsizetiles.x && zmap.high == mapsizetiles.y;
    if (walkers_occupy && rules.obstruction) {
      OccupiedBits occupied(t, size_t(tiles), exclude, skip_step_on);
      BitStepper step(rules, rules.leader && leader_blocks, t.occupied.data(), zones);
      run(step);
    } else {
      BitStepper step(rules, rules.leader && leader_blocks, nullptr, zones);
      run(step);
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
