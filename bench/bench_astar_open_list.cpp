// The A* open list beside the typed-array heap it sifts like.
//
// One search over a 500 x 500 map with a quarter of its tiles walled is
// recorded as its sequence of pushes and pops; the benchmarks replay that
// sequence through the pathfinder's open list (BM_AStarOpenListPacked) and
// through array_heappush / array_heappop of AStarNode records ordered by
// astar_node_compare (BM_AStarTypedArrayHeap). Both count the popped slots in
// pop order into pop_checksum, which must be equal: the same tiles come out
// in the same order. ns_per_op is the time per push or pop; the heap's line
// carries heap_per_open_list, its time over the open list's in the same run.
// Argument 0: the corner is reached; 1: it is walled off (see record_search).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/typedarray.h"
#include "game/astar.h"
#include "game/astar_open_list.h"

namespace {

using astar_detail::OpenList;
using astar_detail::PackedKeys;
using astar_detail::WideKeys;

constexpr int kSide = 500;

struct Op {
  bool push;
  uint32_t sum, tiebreak;
  int32_t slot;
};

struct Trace {
  std::vector<Op> ops;
  uint64_t most_sum = 0, most_tiebreak = 0;
};

// The pushes and pops of one search from the top left to the bottom right
// corner: each tile enters the open list once, as in the pathfinder. With
// walled_off the corner cannot be reached and the search opens every tile
// it can reach, as for an NPC sent toward a closed room.
Trace record_search(bool walled_off) {
  std::mt19937 rng(12345);
  std::vector<uint8_t> wall(size_t(kSide) * kSide);
  for (uint8_t& w : wall) w = rng() % 4 == 0;
  // Open corners, so that the search leaves the start and can reach the end.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) wall[size_t(i) * kSide + j] = wall[wall.size() - 1 - size_t(i) * kSide - j] = 0;
  if (walled_off) wall[wall.size() - 2] = wall[wall.size() - 1 - kSide] = 1;
  std::vector<uint8_t> seen(wall.size(), 0);
  std::vector<int32_t> cost(wall.size(), 0);
  const int tx = kSide - 1, ty = kSide - 1;
  Trace trace;
  std::vector<WideKeys::Entry> storage;
  OpenList<WideKeys> open(storage, WideKeys{});
  auto push = [&](int x, int y, int32_t before) {
    const int32_t slot = y * kSide + x;
    seen[size_t(slot)] = 1;
    cost[size_t(slot)] = before;
    const int dx = std::abs(tx - x), dy = std::abs(ty - y);
    const uint32_t sum = uint32_t(before + dx + dy), tiebreak = uint32_t(dx * dx + dy * dy);
    trace.ops.push_back({true, sum, tiebreak, slot});
    trace.most_sum = std::max<uint64_t>(trace.most_sum, sum);
    trace.most_tiebreak = std::max<uint64_t>(trace.most_tiebreak, tiebreak);
    open.push(WideKeys{}.make(sum, tiebreak, slot));
  };
  push(0, 0, 0);
  while (!open.empty()) {
    const int32_t slot = open.pop().slot;
    trace.ops.push_back({false, 0, 0, slot});
    const int x = slot % kSide, y = slot / kSide;
    if (x == tx && y == ty) break;
    const int nx[4] = {x, x + 1, x, x - 1}, ny[4] = {y - 1, y, y + 1, y};
    for (int d = 0; d < 4; ++d) {
      if (nx[d] < 0 || ny[d] < 0 || nx[d] >= kSide || ny[d] >= kSide) continue;
      const size_t at = size_t(ny[d]) * kSide + size_t(nx[d]);
      if (wall[at] || seen[at]) continue;
      push(nx[d], ny[d], cost[size_t(slot)] + 1);
    }
  }
  return trace;
}

const Trace& trace(int64_t walled_off) {
  static const Trace reachable = record_search(false), closed = record_search(true);
  return walled_off ? closed : reachable;
}

uint64_t mix(uint64_t checksum, int32_t slot) { return checksum * 1000003u + uint64_t(slot); }

double open_list_ns[2] = {0, 0};   // by walled_off

void BM_AStarOpenListPacked(benchmark::State& state) {
  const Trace& t = trace(state.range(0));
  PackedKeys keys;
  if (!keys.fit(t.most_sum, t.most_tiebreak, uint64_t(kSide) * kSide)) {
    state.SkipWithError("the trace does not fit the packed keys");
    return;
  }
  std::vector<PackedKeys::Entry> storage;
  uint64_t checksum = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    OpenList<PackedKeys> open(storage, keys);
    checksum = 0;
    for (const Op& op : t.ops) {
      if (op.push) open.push(keys.make(op.sum, op.tiebreak, op.slot));
      else checksum = mix(checksum, keys.slot(open.pop()));
    }
    benchmark::DoNotOptimize(checksum);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double& ns = open_list_ns[state.range(0) ? 1 : 0];
  ns = 1e9 * seconds / double(state.iterations()) / double(t.ops.size());
  state.counters["ns_per_op"] = ns;
  state.counters["ops"] = double(t.ops.size());
  state.counters["pop_checksum"] = double(checksum % 1000000007u);
}
BENCHMARK(BM_AStarOpenListPacked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AStarTypedArrayHeap(benchmark::State& state) {
  const Trace& t = trace(state.range(0));
  uint64_t checksum = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TypedArray heap = nullptr;
    array_new(&heap, 0, 0, &type_table_AStarNode);
    checksum = 0;
    for (const Op& op : t.ops) {
      if (op.push) {
        AStarNode node;
        node.pos = XYPair{op.slot % kSide, op.slot / kSide};
        node.cost_after = int32_t(op.sum);   // the order reads only the sum
        node.tiebreak = int32_t(op.tiebreak);
        array_heappush(&heap, &node, astar_node_compare);
      } else {
        const AStarNode& top = *static_cast<AStarNode*>(heap);
        checksum = mix(checksum, top.pos.y * kSide + top.pos.x);
        array_heappop(&heap, astar_node_compare);
      }
    }
    array_free(&heap);
    benchmark::DoNotOptimize(checksum);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ns = 1e9 * seconds / double(state.iterations()) / double(t.ops.size());
  state.counters["ns_per_op"] = ns;
  state.counters["pop_checksum"] = double(checksum % 1000000007u);
  const double open_ns = open_list_ns[state.range(0) ? 1 : 0];
  if (open_ns > 0) state.counters["heap_per_open_list"] = ns / open_ns;
}
BENCHMARK(BM_AStarTypedArrayHeap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
