// Opens a game's data with the start-up's steps up to the upgrader, for
// tests and tools that need nothing done in between.
#pragma once
#include <string>

// choose_game_path(path), load_game_general_data, make_game_lumps_available,
// set_game_prefix_and_title, check_game_format, load_game_font.
void open_game_data(const std::string& path);
