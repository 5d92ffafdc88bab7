// Unlumping a large game file (a few hundred lumps of mixed sizes, some
// above the 16 KiB copy chunk) against copying the same file whole with
// "cp", run in the same program so both figures come from the same moment.
// Unlumping does the same bytes of I/O plus one file per lump, so the gap
// between the two is the cost of the walk and of the files it creates.
// Wall-clock time: the copy's work happens in a child process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "storage/filelayer.h"
#include "storage/lumpfile.h"

namespace fs = std::filesystem;

namespace {

fs::path bench_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "qnd_bench_lumpfile";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// One record: the name, a 0, the length as two 16-bit little-endian halves
// with the high half first, then the data. (The benchmarks are not linked
// with the test fixtures, so the few lines of the writer live here too.)
void put_lump(std::ofstream& out, const std::string& name, const std::string& data) {
  uint32_t n = uint32_t(data.size());
  char len[4] = {char((n >> 16) & 0xFF), char((n >> 24) & 0xFF), char(n & 0xFF),
                 char((n >> 8) & 0xFF)};
  out.write(name.c_str(), std::streamsize(name.size() + 1));
  out.write(len, 4);
  out.write(data.data(), std::streamsize(data.size()));
}

// About 32 MiB in 400 lumps.
const std::string& game_path() {
  static const std::string path = [] {
    fs::path p = bench_dir() / "large.rpg";
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 400; ++i) {
      size_t size = (i % 10 == 0) ? 600000 : size_t(i * 997 % 50000);
      put_lump(out, "Lump" + std::to_string(i) + ".DAT", std::string(size, char('a' + i % 26)));
    }
    return p.string();
  }();
  return path;
}

fs::path fresh_dest(const char* name) {
  fs::path dest = bench_dir() / name;
  fs::remove_all(dest);
  fs::create_directories(dest);
  return dest;
}

void BM_UnlumpLargeFile(benchmark::State& state) {
  const std::string& game = game_path();
  for (auto _ : state) {
    state.PauseTiming();
    fs::path dest = fresh_dest("unlumped");
    state.ResumeTiming();
    std::string d = dest.string();
    benchmark::DoNotOptimize(unlump_lumps(game, "", d, false));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(game)));
  reset_filelayer_state();
}

void BM_CopyLargeFileWithCp(benchmark::State& state) {
  const std::string& game = game_path();
  for (auto _ : state) {
    state.PauseTiming();
    fs::path dest = fresh_dest("copied");
    state.ResumeTiming();
    std::string cmd = "cp '" + game + "' '" + (dest / "large.rpg").string() + "'";
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(game)));
}

}  // namespace

BENCHMARK(BM_UnlumpLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyLargeFileWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();
