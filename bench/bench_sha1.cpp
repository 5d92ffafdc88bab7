// SHA-1 throughput on a 16 MiB buffer, with sha1sum on the same bytes as the
// peer figure, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/sha1.h"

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

}  // namespace
