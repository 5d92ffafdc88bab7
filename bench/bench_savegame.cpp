// Saving and loading a game at the limits of the format (every global,
// 16 000 tags and one-time bits, 41 filled party slots, 600 items, 100 shops
// of 50 stock entries, a script layer of 2 000 slices) beside plain
// tree-document I/O of the same file; and a switch of the frame profiler
// while it is off beside an empty call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "game/game_state.h"
#include "gamedata/needs_game.h"
#include "savegame/load_game.h"
#include "savegame/save_slots.h"
#include "savegame/save_write.h"
#include "slices/slice.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

// Doubles as the set-up flag: while it is empty, maximal_state() has not run yet in this process.
std::string folder;

// Writes 1007 bytes: 0xFD first, then 1006 zeros.
void write_gen(const std::string& path) {
  std::string bytes(7 + 1000, '\0');
  bytes[0] = char(0xFD);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Does its work only on the first call and returns at once after that, so the file's save and load
// benchmarks can each call it and still run alone or in any order. They share these globals, and
// what one changes the next one sees.
void maximal_state() {
  if (!folder.empty()) return;
  folder = (std::filesystem::temp_directory_path() / "qnd_bench_save").string();
  std::filesystem::create_directories(folder);
  workingdir = tmpdir = folder + "/";
  game_lump_prefix = folder + "/game";
  write_gen(game_lump_prefix + ".gen");
  savedir = folder;
  old_savefile = folder + "/game.sav";
  gen.assign(gen_length, 0);
  gen[0] = 10;
  gen[89] = 64;
  gen[97] = 99;
  gen[178] |= 1;   // tags to 15999
  // Gives neighbouring globals different values: global 0 holds 1, global 1 holds 8, global 2
  // holds 15.
  for (size_t i = 0; i < global_variables.size(); ++i) global_variables[i] = int32_t(i * 7 + 1);
  // Sets the low 16 bits of each 32-bit word and leaves the upper 16 clear.
  for (int32_t& w : tag_bits) w = 0xFFFF;
  for (int32_t& w : onetime_bits) w = 0xFFFF;
  for (HeroState& h : gam.hero) {
    h.id = -1;
    h.name = "A full hero name";
    // One value goes to all three arrays, from 100 at index 0 to 111 at index 11.
    for (int i = 0; i < 12; ++i) h.base[size_t(i)] = h.cur[size_t(i)] = h.max[size_t(i)] = 100 + i;
    for (auto& list : h.spells) list.fill(5);
    h.equip = {1, 2, 3, 4, 5};
    h.lev = 99;
  }
  inventory.assign(kInventorySlots, InventorySlot{});
  // The second field cycles through 0 to 49, so slot 50 starts again at 0.
  for (int i = 0; i < kInventorySlots; ++i) inventory[size_t(i)] = InventorySlot{-1, i % 50, 9, "", 0};
  gam.shop_stock.assign(100, std::vector<int32_t>(50, 3));
  Reload::SetChildNode(Reload::SetChildNode(get_general_reld(), "saved_games"), "sprite_layer");
  // The root has to exist first, since it is passed as the parent of both layers.
  SliceTable.Root = NewSlice();
  SliceTable.ScriptLayer = NewSlice(SliceTable.Root);
  SliceTable.TextboxLayer = NewSlice(SliceTable.Root);
  for (int i = 0; i < 2000; ++i) NewSlice(SliceTable.ScriptLayer);
  // Saves once during set-up, after all the state is filled in, so the load benchmarks have a file
  // to read even when the save benchmark is filtered out.
  savegame(0, "");
}

void BM_SaveMaximalState(benchmark::State& state) {
  maximal_state();
  for (auto _ : state) benchmark::DoNotOptimize(savegame(0, ""));
}
BENCHMARK(BM_SaveMaximalState)->Unit(benchmark::kMillisecond);

void BM_LoadMaximalState(benchmark::State& state) {
  maximal_state();
  for (auto _ : state) {
    // A load starts from a reset game, whose script layer is empty.
    state.PauseTiming();
    // Runs while the timer is paused, so freeing the slices is not counted as load time.
    DeleteSliceChildren(SliceTable.ScriptLayer);
    state.ResumeTiming();
    read_save_slot(0, "");
    benchmark::DoNotOptimize(loadgame(0, ""));
  }
  // Writes the slot again from the state the last load left, after the loop and so outside the
  // measured time.
  savegame(0, "");
}
BENCHMARK(BM_LoadMaximalState)->Unit(benchmark::kMillisecond);

// The same file through the tree-document layer alone.
void BM_PlainLoadAndSaveOfTheFile(benchmark::State& state) {
  maximal_state();
  // Asked for only after maximal_state(), which sets the folders and writes the save.
  const std::string file = save_slot_file(0, "");
  for (auto _ : state) {
    Reload::Doc* doc = Reload::loaddocument(file, Reload::optLoadWhole);
    // The copy goes to a file of its own, so each pass reads the same unchanged source.
    Reload::SerializeBin(folder + "/copy.rsav", doc);
    Reload::FreeDocument(doc);
  }
}
BENCHMARK(BM_PlainLoadAndSaveOfTheFile)->Unit(benchmark::kMillisecond);

// The load half of the benchmark above; the difference between the two is roughly the cost of
// SerializeBin.
void BM_PlainLoadOfTheFile(benchmark::State& state) {
  maximal_state();
  const std::string file = save_slot_file(0, "");
  for (auto _ : state) {
    Reload::Doc* doc = Reload::loaddocument(file, Reload::optLoadWhole);
    benchmark::DoNotOptimize(doc);
    Reload::FreeDocument(doc);
  }
}
BENCHMARK(BM_PlainLoadOfTheFile)->Unit(benchmark::kMillisecond);

void BM_SwitchToWhileOff(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(frame_timer.switch_to(8));
}
BENCHMARK(BM_SwitchToWhileOff);

// noinline keeps a real call in the loop, and DoNotOptimize stops the compiler from dropping the
// body. It takes the same argument, 8, as the switch_to call it is compared with.
[[gnu::noinline]] int empty_call(int category) {
  benchmark::DoNotOptimize(category);
  return category;
}

void BM_EmptyCall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(empty_call(8));
}
BENCHMARK(BM_EmptyCall);

}  // namespace
