// Lumped game files: every lump unlumped into a fresh folder.
#include "fuzz/fuzz_harness.h"

#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "storage/lumpfile.h"

// Unpacks the input twice, first every lump and then only those matching a pattern.
std::vector<std::string> fuzz_seeds() {
  using fixtures::Lump;
  std::vector<std::string> seeds;
  seeds.push_back(fixtures::lumped_bytes({{"a.txt", "abc"}, {"B.DAT", std::string(300, 'x')}, {"e", ""}}));
  seeds.push_back(fixtures::lumped_bytes(fixtures::game_lumps(fixtures::current_game_data())));
  // Declares 70000 bytes but carries five, so the data ends early.
  seeds.push_back(fixtures::raw_lump_record("x.bin", 70000, "short") );
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.rpg", data, size);
  std::string dest = fuzz::fresh_folder("unlumped");
  unlump_lumps(path, "", dest, false);
  // Same folder name as before: this empties it, so the second pass does not meet the first one's
  // files.
  std::string dest2 = fuzz::fresh_folder("unlumped");
  unlumpfile(path, "*.dat", dest2, false);
  return 0;
}
