// Accepting a path as the game to play.
#include "gamedata/game_path_check.h"

#include "core/needs_game.h"
#include "core/paths.h"
#include "gamedata/game_opening.h"

bool select_game_path(const std::string& path) {
  if (is_rpg(path)) {
    game_path = absolute_path(path);
    game_chosen = true;
    game_in_place = false;
    return true;
  }
  if (is_rpgdir(path)) {
    game_path = trim_trailing_slashes(absolute_path(path));
    // Playing in place makes the game's own folder the working folder, so both take the same
    // trimmed path; the file branch above leaves workingdir as it was.
    workingdir = game_path;
    game_chosen = true;
    game_in_place = true;
    return true;
  }
  return false;
}
