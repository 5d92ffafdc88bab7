// The upgrader fed mutated fixture lumps under the sanitizers (the fuzz
// harness's entry, run over a fixed set of mutations).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/old_games.h"
#include "gamedata/general_settings.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrade_console.h"
#include "support/game_folder.h"
#include "fuzz/fuzz_upgrader.cpp"

namespace {

// Checks nothing directly: a round passes when the entry returns. The fixed generator seed makes
// the rounds repeat on each run.
TEST(UpgraderFuzz, MutatedFixtureLumps) {
  fixtures::TempDir log_dir_holder{"qnd_upgrader_fuzz"};
  GameInFolder game(log_dir_holder.path());
  std::string seed;
  for (const fixtures::Lump& lump : fixtures::lacking_lumps_game(true).extra) seed += lump.data.substr(0, 300);
  std::mt19937 random(11);
  for (int round = 0; round < 45; ++round) {
    // The start offset is below seed.size(), so substr cannot throw, but the length can come out
    // as 0; the loop below then skips an empty string rather than take a remainder by zero.
    std::string bytes = seed.substr(random() % seed.size(), random() % 900);
    for (int k = 0; k < 16 && !bytes.empty(); ++k)
      bytes[random() % bytes.size()] = static_cast<char>(random());
    // Leads with the round number, 0 to 44, so the entry gets at least one byte.
    bytes.insert(0, 1, static_cast<char>(round));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  close_general_reld();
  clear_record_sizes_cache();
  clear_stored_fixbits();
  reset_upgrade_console();
  tmpdir.clear();
  std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                              ("qnd_fuzz_upgrader_" + std::to_string(::getpid())));
}

}  // namespace
