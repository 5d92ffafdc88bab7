// Fuzz harness of the game-data upgrader as a reader of game
// files: a current game that lacks lumps is written afresh, then the input
// replaces one of its lumps (chosen by the first byte) and the distribution
// settings document, and the upgrader runs over it. It must neither crash
// nor read past what the lumps hold, whatever their bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "fixtures/old_games.h"
#include "fuzz/fuzz_harness.h"
#include "gamedata/general_settings.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrader.h"
#include "storage/folders.h"
#include "storage/records.h"

// The first byte picks the lump that the rest replaces: the fixture game's
// own lumps, a few hundred bytes of each, behind their index.
std::vector<std::string> fuzz_seeds() {
  std::vector<std::string> seeds;
  const auto game = fixtures::lacking_lumps_game(true);
  for (size_t i = 0; i < game.extra.size() && seeds.size() < 8; ++i)
    seeds.push_back(std::string(1, static_cast<char>(i)) + game.extra[i].data.substr(0, 300));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qnd_fuzz_upgrader_" + std::to_string(::getpid()));
  if (size < 1) return 0;
  // Lumps whose bad contents the upgrader must live with (the array files
  // that it cannot read end the program by design and are left out).
  static const char* const lumps[] = {"game.sng", "game.stf",    "uicolors.bin", "game.n00",
                                      "game.d00", "game.l00",    "game.say",     "game.tap",
                                      "game.dt6", "palettes.bin", "menus.bin",   "binsize.bin",
                                      "fixbits.bin", "game.t00", "general.reld"};
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "tmp");
  fixtures::write_game_rpgdir(dir.string(), fixtures::lacking_lumps_game(true));
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::ofstream(dir / lumps[data[0] % (sizeof lumps / sizeof *lumps)], std::ios::binary) << bytes;
  std::ofstream(dir / "distrib.reld", std::ios::binary) << bytes;

  workingdir = dir.string() + "/";
  game_lump_prefix = dir.string() + "/game";
  tmpdir = dir.string() + "/tmp/";
  gen.assign(500, 0);
  clear_record_sizes_cache();
  clear_stored_fixbits();
  close_general_reld();
  bload_array(game_lump_prefix + ".gen", gen, "no general data");
  upgrade(false);
  DistribState state;
  load_distrib_document(state);
  close_general_reld();
  return 0;
}
