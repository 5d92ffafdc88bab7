// A walkabout sprite through the cache (a hash lookup) against loading it
// from its ".pt4" lump every time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/needs_game.h"
#include "gfx/frame.h"
#include "gfx/sprite_lumps.h"
#include "gfx/spritecache.h"
#include "storage/filelayer.h"

namespace {

// A game folder with 16 walkabout records, removed at exit.
struct Game {
  std::filesystem::path dir;
  Game() {
    dir = std::filesystem::temp_directory_path() / "qnd_bench_spritecache";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "game.pt4", std::ios::binary);
    const std::string record(1600, char(0x5A));
    for (int r = 0; r < 16; ++r) out << record;
    workingdir = dir.string() + "/";
    game_lump_prefix = (dir / "game").string();
    sprite_cache_init();
  }
  ~Game() {
    sprite_empty_cache();
    really_close_lazy_files();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Game& game() {
  static Game g;
  return g;
}

void BM_FrameLoadCached(benchmark::State& state) {
  game();
  Frame* warm = frame_load(4, 3);
  for (auto _ : state) {
    Frame* f = frame_load(4, 3);
    benchmark::DoNotOptimize(f);
    frame_unload(&f);
  }
  frame_unload(&warm);
}
BENCHMARK(BM_FrameLoadCached);

void BM_FrameLoadUncached(benchmark::State& state) {
  game();
  for (auto _ : state) {
    Frame* f = frame_load_uncached(4, 3);
    benchmark::DoNotOptimize(f);
    frame_unload(&f);
  }
}
BENCHMARK(BM_FrameLoadUncached);

}  // namespace
