// Opening a game for the battle subcommands: the play-time copy, a fresh
// game state and the game slices, without a screen.
#pragma once
#include <string>

void open_battle_game(const std::string& path);
void close_battle_game();
bool parse_battle_int(const std::string& text, int& value);
