// The per-tile state of an A* search, kept in tables reused between
// searches so that a search costs what it visits, never the map's width
// times height. Internal to astar.cpp.
//
// Three tables with one interface: find gives a tile's slot (for a tile not
// reached yet, the slot it would take), mark says whether the slot is open
// (the table's open mark), closed (that plus 1) or not reached (anything
// else). A tile remembers its cost from the start, its parent's slot and
// the direction of the step that reached it (came), so that the search
// never looks back at the tile it came from: that one is always closed.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/xypair.h"

namespace astar_detail {

// A slot's cost and the direction it was reached by, in one word: costs
// stay far below 2^30 in the flat and local tables.
constexpr uint32_t kCostMask = (uint32_t(1) << 30) - 1;
inline uint32_t cost_and_dir(int32_t cost, int dir) { return uint32_t(cost) | uint32_t(dir) << 30; }

// FlatTable: one entry per tile of the map, reused between searches by
// bumping the marks. A tile's mark and cost share one 64-bit word, read
// together by the test every tried step makes; the parent is the neighbour
// the step came from, so it needs no room of its own.
class FlatTable {
 public:
  void reset(int32_t wide, int32_t high, int32_t) {
    wide_ = wide;
    high_ = high;
    reciprocal_ = (uint64_t(1) << 63) / uint64_t(wide) + 1;
    const size_t n = size_t(wide) * size_t(high);
    if (node_.size() < n) {
      node_.assign(n, 0);
      open_ = 0;
    }
    open_ += 2;
    if (open_ == 0) {   // the marks wrapped: start over
      std::fill(node_.begin(), node_.end(), 0);
      open_ = 2;
    }
  }
  // Slots are numbered below this.
  int64_t capacity() const { return int64_t(node_.size()); }
  uint32_t open_mark() const { return open_; }
  int32_t find(XYPair t) const { return t.y * wide_ + t.x; }
  uint32_t mark(int32_t slot) const { return uint32_t(node_[size_t(slot)]); }
  void open(int32_t slot, XYPair, int32_t cost, int32_t, int dir) {
    node_[size_t(slot)] = uint64_t(cost_and_dir(cost, dir)) << 32 | open_;
  }
  void close(int32_t slot) { node_[size_t(slot)] += 1; }
  int32_t cost(int32_t slot) const { return int32_t(uint32_t(node_[size_t(slot)] >> 32) & kCostMask); }
  int came(int32_t slot) const { return int(node_[size_t(slot)] >> 62); }
  // Asked of opened tiles other than the start.
  int32_t parent(int32_t slot) const {
    XYPair p = pos(slot);
    switch (came(slot)) {   // one step back, across the edge only on a wrapping map
      case 0: p.y = p.y + 1 < high_ ? p.y + 1 : 0; break;
      case 1: p.x = p.x > 0 ? p.x - 1 : wide_ - 1; break;
      case 2: p.y = p.y > 0 ? p.y - 1 : high_ - 1; break;
      default: p.x = p.x + 1 < wide_ ? p.x + 1 : 0; break;
    }
    return find(p);
  }
  XYPair pos(int32_t slot) const {
    // slot / wide_ by a multiplication: exact as slot and wide_ are below 2^22.
    const int32_t y = int32_t((unsigned __int128)uint32_t(slot) * reciprocal_ >> 63);
    return XYPair{slot - y * wide_, y};
  }

 private:
  int32_t wide_ = 0, high_ = 0;
  uint64_t reciprocal_ = 0;   // 2^63 / wide_, rounded up
  uint32_t open_ = 0;
  std::vector<uint64_t> node_;   // mark | cost_and_dir << 32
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
  int64_t capacity() const { return int64_t(mask_ + 1); }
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
  void open(int32_t slot, XYPair t, int32_t cost, int32_t parent, int dir) {
    entries_[size_t(slot)] = Entry{open_, cost_and_dir(cost, dir), t.x, t.y, parent};
  }
  void close(int32_t slot) { entries_[size_t(slot)].mark = open_ + 1; }
  int32_t cost(int32_t slot) const { return int32_t(entries_[size_t(slot)].cost & kCostMask); }
  int came(int32_t slot) const { return int(entries_[size_t(slot)].cost >> 30); }
  int32_t parent(int32_t slot) const { return entries_[size_t(slot)].parent; }
  XYPair pos(int32_t slot) const { return XYPair{entries_[size_t(slot)].x, entries_[size_t(slot)].y}; }

 private:
  struct Entry {
    uint32_t mark = 0;
    uint32_t cost = 0;   // cost_and_dir
    int32_t x = 0, y = 0, parent = -1;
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
  // Slots grow with the search: no bound known beforehand.
  int64_t capacity() const { return INT64_MAX; }
  uint32_t open_mark() const { return 2; }
  int32_t find(XYPair t) {
    const auto [it, added] = slots_.try_emplace(int64_t(t.y) * wide_ + t.x, int32_t(entries_.size()));
    if (added) entries_.push_back(Entry{0, 0, -1, 0, t});
    return it->second;
  }
  uint32_t mark(int32_t slot) const { return entries_[size_t(slot)].mark; }
  void open(int32_t slot, XYPair, int32_t cost, int32_t parent, int dir) {
    Entry& e = entries_[size_t(slot)];
    e.mark = 2;
    e.cost = cost;
    e.parent = parent;
    e.dir = dir;
  }
  void close(int32_t slot) { entries_[size_t(slot)].mark = 3; }
  int32_t cost(int32_t slot) const { return entries_[size_t(slot)].cost; }
  int came(int32_t slot) const { return entries_[size_t(slot)].dir; }
  int32_t parent(int32_t slot) const { return entries_[size_t(slot)].parent; }
  XYPair pos(int32_t slot) const { return entries_[size_t(slot)].pos; }

 private:
  struct Entry {
    uint32_t mark;
    int32_t cost, parent, dir;
    XYPair pos;
  };
  int64_t wide_ = 0;
  std::unordered_map<int64_t, int32_t> slots_;
  std::vector<Entry> entries_;
};

}  // namespace astar_detail
