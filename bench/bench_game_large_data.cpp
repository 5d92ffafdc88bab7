// Games with many records: the work of opening one, and of the menus that
// list them, must grow linearly with the records.
//
// BM_OpenAndUpgradeLargeGame/H: the demo game with H heroes, H items and
// H * 34 / 100 master palettes (200/200/68 and 2000/2000/680) opened as the
// player does (copied into a fresh working folder, upgraded), then the hero
// and item tag caches filled. Goal: the large game at most 12 x the small one
// (counter large_vs_small on the large line) and under 1 s.
//
// BM_FormationTestMenuAll: the formation tester's list of every formation of
// the demo game with 32 000 formations. Goal: under 50 ms.
//
// BM_OpenGameDeclaringMaps/N, BM_OpenGameDeclaringHeroes/N,
// BM_OpenGameDeclaringEnemies/N and BM_OpenGameDeclaringTextBoxes/N: the demo
// game (two maps, three heroes, its few enemies and text boxes) whose map
// count (general word 0), hero count (word 35), enemy count (word 36) or
// text-box count (word 39) names N, opened the same way. They report ms_per_open; peak_mb,
// the process's resident peak during the open (the benchmark program and
// its fixtures included), and growth_mb, how far that peak rose above what
// was resident before the open (memory freed by earlier opens stays
// resident and is used again, so an open whose memory followed the count
// would show here); and per_record_vs_first, the time per declared record
// over that of the first size in the same run (at most 1 while the time
// grows at most linearly). Goal: 32 767 heroes open in under 2 s and 100 MB;
// the enemy and text-box counts as cheap.
//
// BM_OpenGameStoringHeroes/N: the demo game whose "heroes.reld" stores N
// heroes (the count says N), opened the same way: every pass over the heroes
// looks each one up in the document. The same counters; goal: linear.
//
// BM_StoredHeroLookups/N: a pass that asks the same game's document, opened
// once, whether each of its N heroes is stored, as the passes over heroes
// do before they read one. Reports ns_per_hero; goal: flat in N.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/formation_testing.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/demo_game.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "gamedata/formation_records.h"
#include "gamedata/formations.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/heroes_document.h"
#include "gamedata/item_tags.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrader.h"
#include "storage/folders.h"
#include "support/headless_backend.h"
#include "support/open_game_data.h"

namespace {

constexpr int kItemBytes = 480, kPaletteBytes = 768, kFormationBytes = 80;

void set_word(std::string& bsave, int word, int32_t value) {
  const size_t at = 7 + 2 * size_t(word);
  if (bsave.size() < at + 2) bsave.resize(at + 2, '\0');
  bsave[at] = char(value & 0xFF);
  bsave[at + 1] = char((value >> 8) & 0xFF);
}

// The records of bytes repeated until count of them are there.
std::string repeated_records(const std::string& bytes, size_t header, size_t record, int count) {
  const size_t have = (bytes.size() - header) / record;
  std::string out = bytes.substr(0, header);
  for (int i = 0; i < count; ++i) out += bytes.substr(header + (size_t(i) % have) * record, record);
  return out;
}

// The demo game with heroes heroes, as many items and the palettes.
std::string write_large_game(int heroes, int palettes) {
  static std::vector<std::unique_ptr<fixtures::TempDir>> dirs;
  dirs.push_back(std::make_unique<fixtures::TempDir>("qnd_bench_large"));
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  std::string& general = fixtures::lump_named(lumps, "demo.gen").data;
  set_word(general, 35, heroes - 1);
  set_word(general, 82, heroes - 1);
  set_word(general, 79, palettes - 1);
  std::string& items = fixtures::lump_named(lumps, "demo.itm").data;
  items = repeated_records(items, 0, kItemBytes, heroes);
  std::string& pals = fixtures::lump_named(lumps, "palettes.bin").data;
  pals = repeated_records(pals, 4, kPaletteBytes, palettes);
  const std::string path = dirs.back()->at("large.rpgdir");
  fixtures::write_rpgdir(path, lumps);
  return path;
}

void quiet_log_in(const std::string& dir) {
  log_dir = dir + "/";
  debug_in_startup = false;
}

double open_and_upgrade_once(const std::string& game) {
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  gen.assign(500, 0);
  clear_record_sizes_cache();
  clear_stored_fixbits();
  close_general_reld();
  const auto start = std::chrono::steady_clock::now();
  open_game_data(game);
  upgrade(false);
  load_spec_tag_caches();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close_general_reld();
  killdir(tmpdir, true);
  return seconds;
}

double small_game_seconds = 0;

void BM_OpenAndUpgradeLargeGame(benchmark::State& state) {
  const int heroes = int(state.range(0));
  static fixtures::TempDir logs("qnd_bench_large_log");
  quiet_log_in(logs.path());
  const std::string game = write_large_game(heroes, heroes * 34 / 100);
  double total = 0;
  for (auto _ : state) {
    const double seconds = open_and_upgrade_once(game);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double per_run = total / double(state.iterations());
  state.counters["ms_per_open"] = 1000 * per_run;
  if (heroes == 200) small_game_seconds = per_run;
  else if (small_game_seconds > 0) state.counters["large_vs_small"] = per_run / small_game_seconds;
}
BENCHMARK(BM_OpenAndUpgradeLargeGame)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A line "Name:   N kB" of this process's status, in kB; 0 when missing.
long status_kb(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  return 0;
}

// The demo game with general word `word` set to count - 1.
std::string write_declaring_game(int word, int count) {
  static std::vector<std::unique_ptr<fixtures::TempDir>> dirs;
  dirs.push_back(std::make_unique<fixtures::TempDir>("qnd_bench_counts"));
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  set_word(fixtures::lump_named(lumps, "demo.gen").data, word, count - 1);
  const std::string path = dirs.back()->at("counts.rpgdir");
  fixtures::write_rpgdir(path, lumps);
  return path;
}

// The demo game whose "heroes.reld" holds count heroes, word 35 saying so.
std::string write_storing_heroes_game(int count) {
  static std::vector<std::unique_ptr<fixtures::TempDir>> dirs;
  dirs.push_back(std::make_unique<fixtures::TempDir>("qnd_bench_stored"));
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  set_word(fixtures::lump_named(lumps, "demo.gen").data, 35, count - 1);
  Reload::Doc* doc = fixtures::new_document("heroes");
  for (int id = 0; id < count; ++id)
    fixtures::append_hero_node(Reload::DocumentRoot(doc), id, fixtures::sample_hero(id % 7 + 1));
  const std::string reld = dirs.back()->at("heroes.reld");
  fixtures::write_document(reld, doc);
  Reload::FreeDocument(doc);
  fixtures::lump_named(lumps, "heroes.reld").data = fixtures::read_file_bytes(reld);
  const std::string path = dirs.back()->at("stored.rpgdir");
  fixtures::write_rpgdir(path, lumps);
  return path;
}

// Opens game as the player does and reports its time and memory, per record
// of count against the first size of the same kind.
void measure_opens(benchmark::State& state, int kind, int count, const std::string& game) {
  static std::map<int, double> first_per_record;   // by kind: seconds a record
  double total = 0, peak_mb = 0, growth_mb = 0;
  for (auto _ : state) {
    const long before_kb = status_kb("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";   // the peak back to what is held now
    const double seconds = open_and_upgrade_once(game);
    const long peak_kb = status_kb("VmHWM");
    peak_mb = std::max(peak_mb, double(peak_kb) / 1024.0);
    growth_mb = std::max(growth_mb, double(peak_kb - before_kb) / 1024.0);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double per_open = total / double(state.iterations());
  state.counters["ms_per_open"] = 1000 * per_open;
  state.counters["peak_mb"] = peak_mb;
  state.counters["growth_mb"] = growth_mb;
  const double per_record = per_open / count;
  if (!first_per_record.count(kind)) first_per_record[kind] = per_record;
  state.counters["per_record_vs_first"] = per_record / first_per_record[kind];
}

void open_declaring(benchmark::State& state, int word) {
  static fixtures::TempDir logs("qnd_bench_counts_log");
  quiet_log_in(logs.path());
  const int count = int(state.range(0));
  measure_opens(state, word, count, write_declaring_game(word, count));
}

void BM_OpenGameDeclaringMaps(benchmark::State& state) { open_declaring(state, 0); }
BENCHMARK(BM_OpenGameDeclaringMaps)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenGameDeclaringHeroes(benchmark::State& state) { open_declaring(state, 35); }
BENCHMARK(BM_OpenGameDeclaringHeroes)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32767)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenGameDeclaringEnemies(benchmark::State& state) { open_declaring(state, 36); }
BENCHMARK(BM_OpenGameDeclaringEnemies)
    ->Arg(1000)->Arg(4000)->Arg(16000)->Arg(32767)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenGameDeclaringTextBoxes(benchmark::State& state) { open_declaring(state, 39); }
BENCHMARK(BM_OpenGameDeclaringTextBoxes)
    ->Arg(1000)->Arg(4000)->Arg(16000)->Arg(32767)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenGameStoringHeroes(benchmark::State& state) {
  static fixtures::TempDir logs("qnd_bench_stored_log");
  quiet_log_in(logs.path());
  const int count = int(state.range(0));
  // A kind of its own for the per-record figure: -1 is no general word.
  measure_opens(state, -1, count, write_storing_heroes_game(count));
}
BENCHMARK(BM_OpenGameStoringHeroes)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StoredHeroLookups(benchmark::State& state) {
  static fixtures::TempDir logs("qnd_bench_lookups_log");
  quiet_log_in(logs.path());
  const int count = int(state.range(0));
  const std::string game = write_storing_heroes_game(count);
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  gen.assign(500, 0);
  clear_record_sizes_cache();
  close_general_reld();
  open_game_data(game);
  int stored = 0;
  for (auto _ : state) {
    HeroesDocument heroes(false);
    stored = 0;
    for (int id = 0; id < count; ++id) stored += heroes.has_record(id) ? 1 : 0;
    benchmark::DoNotOptimize(stored);
  }
  state.counters["stored"] = stored;
  state.counters["ns_per_hero"] = benchmark::Counter(
      double(count) * double(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  close_general_reld();
  killdir(tmpdir, true);
}
BENCHMARK(BM_StoredHeroLookups)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_FormationTestMenuAll(benchmark::State& state) {
  static fixtures::TempDir dir("qnd_bench_formations");
  static const bool written = fixtures::write_demo_game(dir.path());
  (void)written;
  headless_backend_install();
  quiet_log_in(dir.path());
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  gen.assign(500, 0);
  open_game_data(dir.at("demo.rpgdir"));
  copy_battle_data_to_tmp();
  constexpr int kFormations = 32000;
  const std::string file = formation_tmp_file();
  fixtures::write_file_bytes(file, repeated_records(fixtures::read_file_bytes(file), 0, kFormationBytes,
                                                    kFormations));
  gen[37] = kFormations - 1;
  size_t rows = 0;
  for (auto _ : state) {
    FormationTestMenu m;
    open_formation_test_menu(m, true);
    rows = m.menu.items.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = double(rows);
  close_general_reld();
  killdir(tmpdir, true);
}
BENCHMARK(BM_FormationTestMenuAll)->Unit(benchmark::kMillisecond);

}  // namespace
