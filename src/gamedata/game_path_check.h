// Deciding whether a path names a game that can be played, and choosing it.
#pragma once
#include <string>

// A ".rpg" file becomes the chosen game (game_path its absolute path, not in
// place); a folder holding "archinym.lmp" becomes the chosen game played in
// place (game_path and workingdir its absolute path without trailing
// separators). Anything else is refused and nothing changes.
bool select_game_path(const std::string& path);
