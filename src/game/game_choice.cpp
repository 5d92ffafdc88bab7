// Choosing the game of a pass of device set-up.
#include "game/game_choice.h"

#include <cctype>

#include "core/errors.h"
#include "core/needs_game.h"
#include "core/paths.h"
#include "gamedata/game_opening.h"
#include "gamedata/game_path_check.h"
#include "storage/folders.h"

std::string game_path;
bool game_chosen = false;
bool game_in_place = false;
bool game_from_browser = false;
bool game_from_run_request = false;
bool commandline_used = false;
std::string game_lump_prefix;

// A game folder may carry a trailing slash; the name is its last part.
std::string game_short_name() { return trimextension(trimpath(trim_trailing_slashes(game_path))); }

namespace {

// What is wrong with an argument that names neither a game nor a folder: an
// option no handler took, a path to nothing, a file that cannot be read, or
// one that is no game.
std::string unusable_argument_text(const std::string& arg) {
  if (!arg.empty() && arg[0] == '-') return "Unrecognised commandline argument " + arg + " ignored";
  if (!real_isfile(arg)) return "Game not found: " + arg + " (no such file or folder); ignored";
  if (!isfile(arg)) return "Can't read " + arg + "; ignored";
  return arg + " is not a game (a game is a .rpg file or a .rpgdir folder); ignored";
}

}  // namespace

std::vector<std::string> choose_game_from_arguments(const std::vector<std::string>& args,
                                                    std::string& browser_folder) {
  std::vector<std::string> ignored;
  for (const std::string& arg : args) {
    if (select_game_path(arg)) break;
    if (!arg.empty() && isdir(arg)) {
      browser_folder = absolute_path(arg);
      continue;
    }
    warn_and_wait(unusable_argument_text(arg));
    ignored.push_back(arg);
  }
  return ignored;
}

void choose_game_beside_program(const std::string& program_name, const std::string& program_dir) {
  std::string lower = program_name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "game" || program_name == "quendaro-game") return;
  const std::string base = add_trailing_slash(program_dir) + program_name;
  if (!select_game_path(base + ".rpg")) select_game_path(base + ".rpgdir");
}

void choose_requested_game() {
  const std::string request = run_game_request;
  if (is_rpg(request)) {
    game_path = absolute_path(request);
    game_chosen = true;
    game_in_place = false;
  } else if (is_rpgdir(request)) {
    game_path = trim_trailing_slashes(absolute_path(request));
    workingdir = game_path;
    game_chosen = true;
    game_in_place = true;
  } else {
    fatal_error(request + " disappeared!");
  }
  game_from_run_request = true;
  run_game_request.clear();
}
