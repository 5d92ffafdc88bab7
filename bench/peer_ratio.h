// A benchmark beside its peer program: ours records its time per iteration,
// the peer's (registered after it) reports "ours_per_peer", our time divided
// by the peer's, as a counter in the same table.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace peer_ratio {

inline std::map<std::string, double>& times() {
  static std::map<std::string, double> t;
  return t;
}

// Wall-clock seconds of one run of fn.
template <typename Fn>
double seconds(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void record_ours(const std::string& key, double total_seconds, benchmark::State& state) {
  if (state.iterations() > 0) times()[key] = total_seconds / double(state.iterations());
}

inline void report_peer(const std::string& key, double total_seconds, benchmark::State& state) {
  if (state.iterations() == 0 || total_seconds <= 0) return;
  const double peer = total_seconds / double(state.iterations());
  const auto ours = times().find(key);
  if (ours != times().end()) state.counters["ours_per_peer"] = ours->second / peer;
}

}  // namespace peer_ratio
