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

#include "peer_ratio.h"
#include "storage/filelayer.h"
#include "storage/lumpfile.h"
#include "support/storage_state_hooks.h"

namespace fs = std::filesystem;

namespace {

// The benchmarks' folder, removed with everything in it at exit (the
// files here run to hundreds of megabytes).
struct BenchFolder {
  fs::path dir = fs::temp_directory_path() / "qnd_bench_lumpfile";
  BenchFolder() { fs::create_directories(dir); }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

fs::path bench_dir() {
  static const BenchFolder folder;
  return folder.dir;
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

// 1500 lumps, 160 MiB in all, unlumped, beside "cp -r" of a folder of the
// same 1500 files, with the ratio ("ours_per_peer").
constexpr int kManyLumps = 1500;

const std::string& many_lumps_path() {
  static const std::string path = [] {
    fs::path p = bench_dir() / "many.rpg";
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    const size_t total = size_t(160) << 20;
    size_t written = 0;
    for (int i = 0; i < kManyLumps; ++i) {
      // Sizes from a few bytes to about 1 MiB, adding up to 160 MiB.
      size_t size = (i == kManyLumps - 1) ? total - written
                                          : std::min(total - written, size_t((i * 7919) % 200000 + 13));
      if (i % 100 == 0) size = std::min(total - written, size_t(1) << 20);
      put_lump(out, "L" + std::to_string(i) + ".BIN", std::string(size, char('A' + i % 26)));
      written += size;
    }
    return p.string();
  }();
  return path;
}

// The same files as a folder, for the peer.
const fs::path& many_files_folder() {
  static const fs::path dir = [] {
    fs::path d = fresh_dest("many_files");
    std::string dest = d.string();
    unlump_lumps(many_lumps_path(), "", dest, false);
    return d;
  }();
  return dir;
}

void BM_UnlumpManyLumps(benchmark::State& state) {
  const std::string& game = many_lumps_path();
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path dest = fresh_dest("many_unlumped");
    std::string d = dest.string();
    state.ResumeTiming();
    total += peer_ratio::seconds([&] { benchmark::DoNotOptimize(unlump_lumps(game, "", d, false)); });
  }
  fs::remove_all(bench_dir() / "many_unlumped");
  peer_ratio::record_ours("unlump", total, state);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(game)));
  reset_filelayer_state();
}

void BM_CopyManyFilesWithCpR(benchmark::State& state) {
  const fs::path& src = many_files_folder();
  const fs::path dest = bench_dir() / "many_copied";
  const std::string cmd = "cp -r '" + src.string() + "' '" + dest.string() + "'";
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dest);
    state.ResumeTiming();
    int rc = 0;
    total += peer_ratio::seconds([&] { rc = std::system(cmd.c_str()); });
    if (rc != 0) {
      state.SkipWithError("cp -r failed");
      break;
    }
  }
  fs::remove_all(dest);
  peer_ratio::report_peer("unlump", total, state);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(many_lumps_path())));
}

BENCHMARK(BM_UnlumpManyLumps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyManyFilesWithCpR)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnlumpLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyLargeFileWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();
