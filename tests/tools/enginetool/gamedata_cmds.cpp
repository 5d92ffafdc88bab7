// "enginetool game-info GAME": opens GAME (a ".rpg" file or a game folder)
// the way the player does up to the upgrader, with its debug log in the
// current folder, and prints what was read. A game that cannot be opened
// ends with the player's own fatal message on stderr and exit code 1.
#include <cstdio>
#include <string>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/record_sizes.h"
#include "storage/folders.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"

namespace {

struct CountWord {
  const char* name;
  int word;
  bool highest;  // the word holds the highest record number, not a count
};

constexpr CountWord kCounts[] = {
    {"maps", 0, true},       {"tilesets", 33, true},
    {"attacks", 34, true},   {"heroes", 35, true},
    {"enemies", 36, true},   {"formations", 37, true},
    {"palettes", 38, true},  {"text boxes", 39, true},
    {"vehicles", 55, true},  {"master palettes", 79, true},
    {"menus", 80, true},     {"menu items", 81, true},
    {"items", 82, true},     {"songs", 172, true},
    {"elements", 89, false}, {"backdrops", 100, false},
};

int cmd_game_info(const EngineArgs& args) {
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(args[0]);

  std::printf("game: %s\n", game_path.c_str());
  std::printf("archinym: %s\n", archinym.c_str());
  std::printf("title: %s\n", getdisplayname("").c_str());
  std::printf("format version: %d\n", gen[95]);
  std::string sizes;
  for (int kind = 0; kind < binsize_kinds; ++kind)
    sizes += (kind ? " " : "") + std::to_string(getbinsize(kind));
  std::printf("record sizes: %s\n", sizes.c_str());
  std::string fixes;
  for (int bit = 0; bit <= last_known_fixbit; ++bit)
    if (getfixbit(bit)) fixes += (fixes.empty() ? "" : " ") + std::to_string(bit);
  std::printf("fix bits: %s\n", fixes.empty() ? "none" : fixes.c_str());
  for (const CountWord& c : kCounts)
    std::printf("%s: %d\n", c.name, gen[c.word] + (c.highest ? 1 : 0));

  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
  return 0;
}

const EngineCommand game_info_command("game-info", "GAME", 1, cmd_game_info);

}  // namespace
