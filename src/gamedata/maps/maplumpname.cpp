// Names of per-map lumps.
#include "gamedata/maps/maplumpname.h"

#include "core/errors.h"
#include "core/needs_game.h"
#include "storage/folders.h"

// Builds a lump name from map number and letter, padding to two digits: 7 gives "07", 42 makes
// "042" cut to "42", 100 stays unpadded.
std::string maplumpname(int map, const std::string& letter) {
  if (map < 0) showbug("maplumpname: Bad map " + std::to_string(map));
  if (map <= 99) {
    const std::string digits = "0" + std::to_string(map);
    return game_lump_prefix + "." + letter + digits.substr(digits.size() - 2);
  }
  return add_trailing_slash(workingdir) + std::to_string(map) + "." + letter;
}
