// The file browser's sniffers: one file listed in the script-source, tree
// document, palette and game modes (the game's "browse.txt" copied out of a
// lumped file), and the two sniffers on their own.
#include "fuzz/fuzz_harness.h"

#include <vector>

#include "fixtures/documents.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "menus/browse_listing.h"
#include "storage/folders.h"

// Stores the same bytes under four file names in an emptied folder, calls the two sniffers
// directly, then builds a listing of that folder in each of four browser modes. The extension
// therefore varies while the content stays the same.
std::vector<std::string> fuzz_seeds() {
  fixtures::TempDir tmp("qnd_fuzz_browse_seed");
  fixtures::GameData game = fixtures::current_game_data();
  game.long_name = "Game 9";
  game.about = "About it";
  fixtures::write_game_rpg(tmp.at("g.rpg"), game);
  Reload::Doc* doc = fixtures::new_document("rsav");
  fixtures::write_document(tmp.at("d.reld"), doc);
  Reload::FreeDocument(doc);
  // The last seed passes its length explicitly, since it holds zero bytes and a plain literal
  // would end at the first.
  return {fixtures::read_file_bytes(tmp.at("g.rpg")),
          fixtures::read_file_bytes(tmp.at("d.reld")),
          "# comment\n\nscript, main, begin\nend\n",
          std::string("\xFD\x0D\x9E\x00\x00\x00\x06", 7)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::game_in_scratch();
  // Emptied for each input, so files left by an earlier one cannot show up in these listings.
  const std::string folder = fuzz::fresh_folder("browse");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"/a.txt", "/a.reld", "/a.mas", "/a.rpg"})
    fixtures::write_file_bytes(folder + name, bytes);
  std::string about;
  browse_check_reload_document(folder + "/a.reld", about);
  looks_like_script_source(folder + "/a.txt");
  for (int mode : {browseScriptSources, browseReload, browsePalettes, browseGames}) {
    // A new state for each mode keeps one listing from affecting the next.
    BrowserState state;
    state.mode = mode;
    state.is_game_browser = mode == browseGames;
    state.nowdir = folder + "/";
    std::vector<BrowseMenuEntry> entries;
    build_listing(entries, state);
  }
  fuzz::trim_log();
  return 0;
}
