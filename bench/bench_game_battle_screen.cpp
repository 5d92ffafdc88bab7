// The battle screen's speed goal.
//
// BM_BattleTickWithScreen: ticks of formation 5 of the demo game (eight
// Slimes) against four heroes, each tick's UI layer filled and the whole
// scene drawn on its 320 x 200 page (headless, nothing waited for), beside
// BM_DrawBattleTreeAlone, drawing the same battle's slice tree (the UI layer
// already filled) onto the same page. Both report "ms_per_tick" (goal for the
// battle: under 1 ms); the battle's line also carries "over_tree_alone".
//
// The heroes choose by their battle menus: Ann (party slots 0 and 2) is
// played by hand, and with no key pressed her menu stays open once her
// turn comes, while the battle goes on; Bo fights by himself. The battle's
// line carries "menu_open_share", the share of its ticks with a hero's menu
// open (the menu area draws it), which is the case the goal is set for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "battle/attack_queue.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/battle_slices.h"
#include "battle/battle_ui.h"
#include "battle/later_steps.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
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
#include "gamedata/palettes.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "storage/folders.h"
#include "support/game_state_hooks.h"
#include "support/headless_backend.h"
#include "support/open_game_data.h"

namespace {

constexpr int kTicks = 2000;
double tree_ms_per_tick = 0;

fixtures::TempDir& demo_dir() {
  static fixtures::TempDir dir("qnd_bench_battle_screen");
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
  load_master_and_uicolors(gen[78]);
  palette16_reload_cache();
  std::atexit(palette16_empty_cache);
  setfont(game_font_bits);
}

void full_health() {
  for (int s = 0; s < 4; ++s) gam.hero[size_t(s)].cur[0] = gam.hero[size_t(s)].max[0];
}

void BM_DrawBattleTreeAlone(benchmark::State& state) {
  open_demo_party();
  full_health();
  BattleHooks hooks;
  hooks.headless = true;
  battle_hooks = &hooks;
  auto bat = std::make_unique<BattleState>();
  auto bslot = std::make_unique<BattleSlots>();
  auto defs = std::make_unique<BattleHeroDefs>();
  Formation form;
  current_battle = bat.get();
  clear_attack_queue();
  setup_battle_state(*bat, *bslot);
  battle_setup(5, *bat, *bslot, *defs, form);
  bat->herodefs = defs.get();
  const int page = allocatepage(320, 200, 8);
  update_combatant_sprites(*bat, *bslot);
  update_battle_ui(*bat, *bslot);
  double ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < kTicks; ++t) DrawSlice(bat->root, page);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  free_page(page);
  DeleteSlice(&bat->root, 0);
  current_battle = nullptr;
  battle_hooks = nullptr;
  tree_ms_per_tick = ms / double(state.iterations()) / kTicks;
  state.counters["ms_per_tick"] = tree_ms_per_tick;
}
BENCHMARK(BM_DrawBattleTreeAlone)->Unit(benchmark::kMillisecond);

void BM_BattleTickWithScreen(benchmark::State& state) {
  open_demo_party();
  BattleHooks hooks;
  hooks.headless = true;
  hooks.draw_page = allocatepage(320, 200, 8);
  int64_t menu_ticks = 0;
  hooks.stop = [&menu_ticks](const BattleState& bat) {
    if (bat.hero_turn >= 0) ++menu_ticks;
    return bat.tick + 1 >= kTicks;
  };
  // The battle may end before the limit: the ticks it really ran are what a
  // tick's time is taken over.
  int64_t ticks = 0;
  hooks.finished = [&](const BattleState& bat, const BattleSlots&) { ticks += bat.tick; };
  battle_hooks = &hooks;
  double ms = 0;
  for (auto _ : state) {
    reseed_random(1);
    full_health();
    const auto start = std::chrono::steady_clock::now();
    battle_fight(5);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  battle_hooks = nullptr;
  free_page(hooks.draw_page);
  const double per_tick = ms / double(std::max<int64_t>(ticks, 1));
  state.counters["ms_per_tick"] = per_tick;
  state.counters["ticks"] = double(ticks) / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["menu_open_share"] = double(menu_ticks) / double(std::max<int64_t>(ticks, 1));
  if (tree_ms_per_tick > 0) state.counters["over_tree_alone"] = per_tick / tree_ms_per_tick;
}
BENCHMARK(BM_BattleTickWithScreen)->Unit(benchmark::kMillisecond);

}  // namespace
