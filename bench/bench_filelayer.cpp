// The lazy-close file table: reading one record of a lump through a kept
// file (a name comparison and a seek) against a fresh open each time (the
// filter call, the system's open and close), the way record loaders read a
// lump record by record. A plain fopen/fread/fclose of the same record runs
// beside them as the system's own figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "storage/filelayer.h"
#include "support/storage_state_hooks.h"

namespace fs = std::filesystem;

namespace {

// A lump of 200 records of 100 bytes in a temporary folder.
const std::string& lump_path() {
  static const std::string path = [] {
    fs::path dir = fs::temp_directory_path() / "qnd_bench_filelayer";
    fs::create_directories(dir);
    fs::path p = dir / "lump.l";
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << std::string(20000, 'r');
    return p.string();
  }();
  return path;
}

// The filter the player installs at start-up hooks almost every file.
FilterAction startup_like_filter(const std::string& name, int, int) {
  return name.ends_with("_debug.txt") ? FILTER_PLAIN : FILTER_HOOK;
}

void read_records(benchmark::State& state, bool lazy) {
  const std::string& path = lump_path();
  set_openfile_hook(startup_like_filter, true, lazy);
  char record[100];
  int r = 0;
  for (auto _ : state) {
    int fnum = 0;
    if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) {
      state.SkipWithError("open failed");
      break;
    }
    benchmark::DoNotOptimize(file_read(fnum, int64_t(r) * 100 + 1, record, 100));
    lazyclose(fnum);
    r = (r + 1) % 200;
  }
  reset_filelayer_state();
}

void BM_RecordReadKeptFile(benchmark::State& state) { read_records(state, true); }
void BM_RecordReadFreshOpen(benchmark::State& state) { read_records(state, false); }

void BM_RecordReadStdio(benchmark::State& state) {
  const std::string& path = lump_path();
  char record[100];
  int r = 0;
  for (auto _ : state) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    std::fseek(fp, long(r) * 100, SEEK_SET);
    benchmark::DoNotOptimize(std::fread(record, 1, 100, fp));
    std::fclose(fp);
    r = (r + 1) % 200;
  }
}

}  // namespace

BENCHMARK(BM_RecordReadKeptFile);
BENCHMARK(BM_RecordReadFreshOpen);
BENCHMARK(BM_RecordReadStdio);
