// The battle loop's speed goal.
//
// BM_BattleTicksEightSlimes: ticks of formation 5 of the demo game (eight
// Slimes) against four heroes, nothing drawn or waited for, beside
// BM_AddSpeedToTwelveMeters, a loop that only adds each combatant's speed to
// its ready meter. Both report "ms_per_tick" (goal for the battle: under
// 1 ms); the battle's line also carries "over_meter_loop". The battle is
// played to its end (or the tick limit).
//
// BM_WritePattern5TwentyHits: the op list of the widest pattern with 20 hits,
// beside BM_PushAsManyIntegers, pushing as many plain integers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "battle/attack_patterns.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "core/intstack.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/random.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/formations.h"
#include "gamedata/game_opening.h"
#include "gamedata/item_tags.h"
#include "storage/folders.h"
#include "support/game_state_hooks.h"
#include "support/headless_backend.h"
#include "support/open_game_data.h"

namespace {

constexpr int kTicks = 2000;
double meter_loop_ms_per_tick = 0;

fixtures::TempDir& demo_dir() {
  static fixtures::TempDir dir("qnd_bench_battle");
  static bool written = fixtures::write_demo_game(dir.path());
  (void)written;
  return dir;
}

void open_demo_party() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  headless_backend_install();
  log_dir = demo_dir().path() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(demo_dir().at("demo.rpgdir"));
  copy_battle_data_to_tmp();
  reset_game_state_records();
  clean_inventory(inventory);
  load_spec_tag_caches();
  setup_game_slices();
  recreate_map_slices(0);
  for (int s = 0; s < 4; ++s) addhero(s % 2, s, -1, -1, 0);
}

void BM_AddSpeedToTwelveMeters(benchmark::State& state) {
  std::array<int32_t, 12> meter{}, speed{};
  for (int i = 0; i < 12; ++i) speed[size_t(i)] = 18 + i;
  double ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < kTicks; ++t) {
      for (int i = 0; i < 12; ++i) {
        meter[size_t(i)] = std::min(1000, meter[size_t(i)] + speed[size_t(i)]);
        if (meter[size_t(i)] == 1000) meter[size_t(i)] = 0;
      }
      benchmark::DoNotOptimize(meter);
    }
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  meter_loop_ms_per_tick = ms / double(state.iterations()) / kTicks;
  state.counters["ms_per_tick"] = meter_loop_ms_per_tick;
}
BENCHMARK(BM_AddSpeedToTwelveMeters)->Unit(benchmark::kMillisecond);

void BM_BattleTicksEightSlimes(benchmark::State& state) {
  open_demo_party();
  BattleHooks hooks;
  hooks.headless = true;
  hooks.auto_battle_heroes = true;
  hooks.stop = [](const BattleState& bat) { return bat.tick + 1 >= kTicks; };
  // The Slimes bite now, so the battle may end before the limit: the ticks
  // it really ran are what a tick's time is taken over.
  int64_t ticks = 0;
  hooks.finished = [&](const BattleState& bat, const BattleSlots&) { ticks += bat.tick; };
  battle_hooks = &hooks;
  double ms = 0;
  for (auto _ : state) {
    reseed_random(1);
    for (int s = 0; s < 4; ++s) gam.hero[size_t(s)].cur[0] = gam.hero[size_t(s)].max[0];
    const auto start = std::chrono::steady_clock::now();
    battle_fight(5);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  battle_hooks = nullptr;
  const double per_tick = ms / double(std::max<int64_t>(ticks, 1));
  state.counters["ms_per_tick"] = per_tick;
  if (meter_loop_ms_per_tick > 0) state.counters["over_meter_loop"] = per_tick / meter_loop_ms_per_tick;
}
BENCHMARK(BM_BattleTicksEightSlimes)->Unit(benchmark::kMillisecond);

// The op list of pattern 5 (a wall of twelve sprites) with 20 hits on one
// target, beside pushing as many integers onto the same stack.
int32_t pattern_list_size = 0;

void BM_WritePattern5TwentyHits(benchmark::State& state) {
  if (!int_stack.bottom) create_stack(8192);
  battle_stack_base = stackpos();
  BattleState bat;
  BattleSlots bslot{};
  AttackData attack;
  attack.value(24) = 5;
  TargetList targets;
  targets.fill(-1);
  targets[0] = 0;
  bat.acting = 4;
  for (auto _ : state) {
    push_attack_pattern(attack, bat, bslot, 4, targets, 1, 20, 1);
    pattern_list_size = stackpos() - battle_stack_base;
    while (stackpos() > battle_stack_base) popstack();
  }
  state.counters["ops_values"] = pattern_list_size;
}
BENCHMARK(BM_WritePattern5TwentyHits)->Unit(benchmark::kMicrosecond);

void BM_PushAsManyIntegers(benchmark::State& state) {
  if (!int_stack.bottom) create_stack(8192);
  const int32_t base = stackpos();
  const int32_t n = std::max(pattern_list_size, 1);
  for (auto _ : state) {
    for (int32_t i = 0; i < n; ++i) pushstack(i);
    while (stackpos() > base) popstack();
  }
}
BENCHMARK(BM_PushAsManyIntegers)->Unit(benchmark::kMicrosecond);

}  // namespace
