// SHA-1 throughput on a 16 MiB buffer, with sha1sum on the same bytes as the
// peer figure, measured in the same run; then the hash of a 256 MiB file
// (file_hash, as the game hashes lumps) beside sha1sum on that file, with
// the ratio of the two ("ours_per_peer").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/sha1.h"
#include "core/sha256.h"
#include "peer_ratio.h"
#include "storage/records.h"
#include "support/sha_digests.h"

namespace {

constexpr size_t kBytes = 16 << 20;

const std::vector<uint8_t>& buffer() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> v(kBytes);
    uint32_t seed = 1;
    for (uint8_t& b : v) b = uint8_t(simple_rand(seed) * 255.999);
    return v;
  }();
  return data;
}

void BM_Sha1Buffer(benchmark::State& state) {
  const std::vector<uint8_t>& data = buffer();
  uint8_t digest[20];
  for (auto _ : state) {
    sha1_bytes(data.data(), data.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_Sha1Buffer)->Unit(benchmark::kMillisecond);

// The same bytes fed in the 4096-byte blocks that file hashing uses.
void BM_Sha1Blocks4096(benchmark::State& state) {
  const std::vector<uint8_t>& data = buffer();
  uint8_t digest[20];
  for (auto _ : state) {
    SHA1_CTX ctx;
    SHA1_Init(&ctx);
    for (size_t at = 0; at < data.size(); at += 4096) SHA1_Update(&ctx, data.data() + at, 4096);
    SHA1_Final(digest, &ctx);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_Sha1Blocks4096)->Unit(benchmark::kMillisecond);

// sha1sum over a file of the same bytes; includes its start-up and reading the
// file from the page cache, which is what a caller shelling out would pay.
void BM_Sha1sumProgram(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / "quendaro_bench_sha1.bin";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(buffer().data()), std::streamsize(kBytes));
  }
  const std::string command = "sha1sum '" + file.string() + "' > /dev/null";
  if (std::system(command.c_str()) != 0) {
    state.SkipWithError("sha1sum is not available");
    fs::remove(file);
    return;
  }
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(rc);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
  fs::remove(file);
}
BENCHMARK(BM_Sha1sumProgram)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Sha256Buffer(benchmark::State& state) {
  const std::vector<uint8_t>& data = buffer();
  uint8_t digest[32];
  for (auto _ : state) {
    sha256_bytes(data.data(), data.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_Sha256Buffer)->Unit(benchmark::kMillisecond);

// A 256 MiB file of the buffer's bytes repeated, made once, removed at exit.
constexpr int64_t kFileBytes = int64_t(256) << 20;

struct LargeFile {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / "quendaro_bench_sha1_256.bin";
  LargeFile() {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int64_t at = 0; at < kFileBytes; at += int64_t(kBytes))
      out.write(reinterpret_cast<const char*>(buffer().data()), std::streamsize(kBytes));
  }
  ~LargeFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const std::string& large_file() {
  static LargeFile file;
  static const std::string name = file.path.string();
  return name;
}

void BM_Sha1File256MiB(benchmark::State& state) {
  const std::string& file = large_file();
  uint8_t digest[20];
  double total = 0;
  for (auto _ : state) {
    total += peer_ratio::seconds([&] { file_hash(file, digest); });
    benchmark::DoNotOptimize(digest);
  }
  peer_ratio::record_ours("sha1_file", total, state);
  state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_Sha1File256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha1sumFile256MiB(benchmark::State& state) {
  const std::string command = "sha1sum '" + large_file() + "' > /dev/null";
  double total = 0;
  for (auto _ : state) {
    int rc = 0;
    total += peer_ratio::seconds([&] { rc = std::system(command.c_str()); });
    if (rc != 0) {
      state.SkipWithError("sha1sum is not available");
      return;
    }
  }
  peer_ratio::report_peer("sha1_file", total, state);
  state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_Sha1sumFile256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
