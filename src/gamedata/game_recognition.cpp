// Recognising a game path: a lumped game file or a game folder.
#include <string>

#include "gamedata/game_opening.h"
#include "gamedata/lower_case.h"
#include "storage/folders.h"

bool is_rpg(const std::string& path) {
  return ends_with(lower_case_ascii(path), ".rpg") && isfile(path);
}

bool is_rpgdir(const std::string& path) {
  // isdir("") answers for the current folder, which was never chosen.
  return !path.empty() && isdir(path) && isfile(add_trailing_slash(path) + "archinym.lmp");
}
