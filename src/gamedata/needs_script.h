// What the game-data library asks of the script interpreter (src/script).
#pragma once
#include <string>

// Loads the game's script names and tells whether a script of that name
// exists.
bool game_has_script_named(const std::string& name);
