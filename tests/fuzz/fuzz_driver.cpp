// The plain driver of a fuzz harness, for builds without libFuzzer: it feeds
// the harness its seeds, then a fixed number of mutations of them. Input k
// is made from k alone (and the seeds), so a failing input can be made again
// with --only k and kept with --dump k FILE.
//
//   fuzz_x [--runs N] [--only K] [--dump K FILE] [--write-seeds DIR] [FILE...]
//
// FILEs are fed as they are (crash inputs kept by libFuzzer) instead of the
// seeds and mutations.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_harness.h"

// Present when the program runs under a sanitizer: it names the failing
// input before the process ends.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

const char* g_current = "a seed";
char g_current_text[64];

void name_failing_input() { std::fprintf(stderr, "\nfuzz driver: failed on %s\n", g_current); }

// splitmix64: small, and the same everywhere.
struct Rng {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t below(size_t n) { return n ? size_t(next() % n) : 0; }
};

// Values that readers tend to mishandle: sizes at the edges of their types.
constexpr uint32_t kInteresting[] = {0,      1,      2,      0x7F,       0x80,       0xFF,
                                     0x100,  0x7FFF, 0x8000, 0xFFFF,     32678,      0x10000,
                                     0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 16,  1000};

void put_le(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes && at + i < s.size(); ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

void mutate_once(std::string& s, const std::vector<std::string>& seeds, Rng& rng) {
  const size_t kinds = 9;
  switch (rng.below(kinds)) {
    case 0:  // flip a bit
      if (!s.empty()) s[rng.below(s.size())] ^= char(1 << rng.below(8));
      break;
    case 1:  // a random byte
      if (!s.empty()) s[rng.below(s.size())] = char(rng.next());
      break;
    case 2:  // an interesting 8-, 16- or 32-bit value, either byte order
      if (!s.empty()) {
        uint32_t v = kInteresting[rng.below(std::size(kInteresting))];
        int bytes = 1 << rng.below(3);
        if (rng.below(2)) v = __builtin_bswap32(v) >> (32 - 8 * bytes);
        put_le(s, rng.below(s.size()), v, bytes);
      }
      break;
    case 3:  // cut the end off
      s.resize(rng.below(s.size() + 1));
      break;
    case 4: {  // delete a run
      if (s.empty()) break;
      size_t at = rng.below(s.size());
      s.erase(at, 1 + rng.below(std::min<size_t>(s.size() - at, 64)));
      break;
    }
    case 5: {  // insert random bytes
      size_t at = rng.below(s.size() + 1);
      std::string bytes(1 + rng.below(16), '\0');
      for (char& c : bytes) c = char(rng.next());
      s.insert(at, bytes);
      break;
    }
    case 6: {  // repeat a run
      if (s.empty()) break;
      size_t at = rng.below(s.size());
      size_t len = 1 + rng.below(std::min<size_t>(s.size() - at, 256));
      s.insert(rng.below(s.size() + 1), s.substr(at, len));
      break;
    }
    case 7: {  // splice in part of another seed
      const std::string& other = seeds[rng.below(seeds.size())];
      if (other.empty()) break;
      size_t at = rng.below(other.size());
      size_t len = 1 + rng.below(other.size() - at);
      size_t to = rng.below(s.size() + 1);
      s = s.substr(0, to) + other.substr(at, len) + (to + len < s.size() ? s.substr(to + len) : "");
      break;
    }
    default:  // overwrite a run with one byte
      if (!s.empty()) {
        size_t at = rng.below(s.size());
        size_t len = 1 + rng.below(std::min<size_t>(s.size() - at, 32));
        std::memset(&s[at], int(rng.next() & 0xFF), len);
      }
      break;
  }
}

// Mutation k of the seeds.
std::string mutation(const std::vector<std::string>& seeds, uint64_t k) {
  Rng rng{0x5155454E4441524Full ^ (k * 0x2545F4914F6CDD1Dull)};
  std::string s = seeds[rng.below(seeds.size())];
  const size_t steps = 1 + rng.below(4);
  for (size_t i = 0; i < steps; ++i) mutate_once(s, seeds, rng);
  return s;
}

int feed(const std::string& s) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_all(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 1000;
  long only = -1;
  long dump = -1;
  std::string dump_file, seeds_dir;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::atol(argv[++i]);
    } else if (a == "--only" && i + 1 < argc) {
      only = std::atol(argv[++i]);
    } else if (a == "--dump" && i + 2 < argc) {
      dump = std::atol(argv[++i]);
      dump_file = argv[++i];
    } else if (a == "--write-seeds" && i + 1 < argc) {
      seeds_dir = argv[++i];
    } else {
      files.push_back(a);
    }
  }
  fuzz::setup();
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(name_failing_input);
  const std::vector<std::string> seeds = fuzz_seeds();
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds\n");
    return 1;
  }
  if (!seeds_dir.empty()) {
    std::filesystem::create_directories(seeds_dir);
    for (size_t i = 0; i < seeds.size(); ++i)
      if (!write_all(seeds_dir + "/seed_" + std::to_string(i), seeds[i])) return 1;
    return 0;
  }
  if (dump >= 0) return write_all(dump_file, mutation(seeds, uint64_t(dump))) ? 0 : 1;
  if (!files.empty()) {
    for (const std::string& f : files) feed(read_all(f));
    std::printf("%zu files fed\n", files.size());
    return 0;
  }
  if (only >= 0) {
    feed(mutation(seeds, uint64_t(only)));
    return 0;
  }
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::snprintf(g_current_text, sizeof g_current_text, "seed %zu", i);
    g_current = g_current_text;
    feed(seeds[i]);
  }
  for (long k = 0; k < runs; ++k) {
    std::snprintf(g_current_text, sizeof g_current_text, "input %ld (--only %ld)", k, k);
    g_current = g_current_text;
    if (std::getenv("QUENDARO_FUZZ_PROGRESS")) std::fprintf(stderr, "%s\n", g_current);
    feed(mutation(seeds, uint64_t(k)));
    fuzz::trim_log();
  }
  g_current = "no single input: at exit (a leak shows which reader)";
  std::printf("%zu seeds and %ld mutations fed\n", seeds.size(), runs);
  return 0;
}
