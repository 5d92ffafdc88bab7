// Which game to play: a script's run-game request, a game named on the
// command line, a game beside the program under its own name, or (without
// any of these) the game browser.
#pragma once
#include <string>
#include <vector>

#include "game/main_loop_requests.h"

// The chosen game (core/needs_game.h holds game_path, game_chosen and
// game_in_place; workingdir is storage's).
// The game came from the game browser (not reset per pass).
extern bool game_from_browser;
// The game came from a script's run-game request.
extern bool game_from_run_request;
// A game a script asked to run; empty for none. Consumed by the next pass.

// The plain command-line arguments have had their one pass.
extern bool commandline_used;

// The first argument that names a game (select_game_path) becomes the
// chosen game; an existing folder before it only becomes browser_folder (a
// later one replacing an earlier one); any other argument is reported (an
// option no handler took as unrecognised, a path as not found or as not a
// game) and returned.
std::vector<std::string> choose_game_from_arguments(const std::vector<std::string>& args,
                                                    std::string& browser_folder);
// Unless the program is called "game" (any letter case) or exactly
// "quendaro-game": the game program_dir + "/" + program_name + ".rpg", else
// the ".rpgdir" of that name.
void choose_game_beside_program(const std::string& program_name, const std::string& program_dir);
// A pending run-game request: its game becomes the chosen one, or the
// program ends with request + " disappeared!".
void choose_requested_game();
