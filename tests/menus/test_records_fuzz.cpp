// The menu and text box readers fed mutated fixture bytes under the
// sanitizers (the fuzz harness's entry, run over a fixed set of mutations).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/menus_demo_game.h"
#include "gamedata/record_sizes.h"
#include "support/game_folder.h"
#include "support/test_files.h"
#include "fuzz/fuzz_menu_and_textbox_records.cpp"

namespace {

// Builds one seed string from the fixture lumps, then feeds 200 damaged prefixes of it to the
// harness; the global gen is swapped out for the run and put back afterwards.
TEST(RecordsFuzz, MutatedFixtureBytes) {
  fixtures::TempDir dir{"qnd_records_fuzz"};
  GameInFolder game(dir.path());
  write_file(dir.path() + "/binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
  clear_record_sizes_cache();
  const std::vector<int32_t> saved = gen;
  // Zeroed once, not per round, so whatever a round writes to gen carries into the next.
  gen.assign(gen_length, 0);
  std::string seed;
  for (const auto& lump : fixtures::menus_demo_game().extra)
    if (lump.name != "game.mas") seed += lump.data.substr(0, 900);
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    // The length runs from 0 to one less than the seed's, so a prefix can be empty; the loop below
    // checks for that before taking a remainder by its size.
    std::string bytes = seed.substr(0, random() % seed.size());
    for (int k = 0; k < 12 && !bytes.empty(); ++k)
      bytes[random() % bytes.size()] = static_cast<char>(random());
    // Added after the damage, so even an empty prefix gives a two-byte input.
    bytes.insert(0, std::string{static_cast<char>(random()), static_cast<char>(random())});
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  gen = saved;
  clear_record_sizes_cache();
}

}  // namespace
