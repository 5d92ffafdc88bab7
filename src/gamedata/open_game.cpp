// The steps of opening a game's data up to the upgrader: which game, its
// prefix and general data, the working folder's lumps, the title and font.
#include <algorithm>
#include <string>
#include <vector>

#include "backends/display_needs.h"    // running_under_editor
#include "backends/display_startup.h"  // setwindowtitle
#include "backends/window_settings.h"   // check_game_resolution
#include "core/debuglog.h"
#include "core/needs_game.h"  // game_path, game_lump_prefix, fatal_error
#include "core/needs_gamedata.h"
#include "core/paths.h"
#include "gamedata/game_opening.h"
#include "gamedata/lower_case.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/lumpfile.h"
#include "storage/records.h"  // bload_array

std::vector<int32_t> game_font_bits(1024, 0);

namespace {

// The general data is judged from copies in tmpdir before the game's lumps
// are anywhere else; copies left from an earlier game would be read as this
// one's, so they go first, and again once read.
void remove_general_data_copies() {
  safe_unlink(tmpdir + "archinym.lmp");
  std::vector<std::string> gens;
  findfiles(tmpdir, "*.gen", findKindFiles, false, gens);
  for (const std::string& name : gens) safe_unlink(tmpdir + name);
}

// Every "*.gen" of a game folder, under its lower-cased name as unlumping
// would give it, so that the archinym's own one is among them.
void copy_general_data_files(const std::string& folder) {
  std::vector<std::string> gens;
  findfiles(folder, "*.gen", findKindFiles, false, gens);
  for (const std::string& name : gens) {
    copyfile(add_trailing_slash(folder) + name, tmpdir + lower_case_ascii(name));
  }
}

}  // namespace

void choose_game_path(const std::string& path) {
  if (is_rpg(path))
    game_path = path;
  else if (is_rpgdir(path))
    game_path = trim_trailing_slashes(path);
  else
    fatal_error(path + " disappeared!");
}

void load_game_general_data() {
  remove_general_data_copies();
  if (running_under_editor()) {
    archinym = read_archinym(workingdir, game_path);
    copy_general_data_files(workingdir);
  } else if (isdir(game_path)) {
    archinym = read_archinym(game_path, game_path);
    copy_general_data_files(game_path);
  } else {
    std::string dest = tmpdir;
    copylump(game_path, "archinym.lmp", dest, true);
    copylump(game_path, "*.gen", dest, true);
    archinym = read_archinym(tmpdir, game_path);
  }
  // A shorter ".gen" than the last game's must not keep that game's words.
  std::fill(gen.begin(), gen.end(), 0);
  bload_array(tmpdir + archinym + ".gen", gen, "general game data missing from " + game_path);
  remove_general_data_copies();
  check_game_resolution();
  if (gen[95] > current_gen_version) {
    debug("genVersion = " + std::to_string(gen[95]));
    warn_unsupported_game();
  }
}

void make_game_lumps_available() {
  // The editor's own folder is read in place and never written by the player.
  if (running_under_editor()) return;
  const bool folder = isdir(game_path);
  if (folder && !diriswriteable(game_path)) debugline(game_path + " not writeable");
  workingdir = tmpdir + "playing.tmp/";
  makedir(workingdir);
  if (folder)
    copyfiles(game_path, workingdir, false, true);
  else
    unlump(game_path, workingdir, true);
}

void set_game_prefix_and_title() {
  game_lump_prefix = add_trailing_slash(workingdir) + archinym;
  debugline("workingdir: " + workingdir);
  debugline("Name: " + getdisplayname(""));
  std::string title = getdisplayname(trimpath(game_path));
  if (running_under_editor()) title = "Testing " + title;
  setwindowtitle(title);
}

void load_game_font() {
  bload_array(game_lump_prefix + ".fnt", game_font_bits, "font missing from " + game_path);
}
