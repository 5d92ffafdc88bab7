// What the core asks of save games, persistent data and achievements
// (src/savegame).
#pragma once
#include <string>

// Writes the persistent-data document to "persist.reld" in the game's own
// settings folder.
void save_persist_reld();
// The replacement of the embedded code "${" + letter + number + "}"
// resolved against a save slot instead of the running game; the code text
// itself when the slot cannot be read or the letter is unknown.
std::string saveslot_text_code(int slot, const std::string& letter, int number);
// The folder of the game's save files, without a trailing separator.
extern std::string savedir;
// Set once the achievement definitions have been loaded.
extern bool achievements_loaded;
// Runs pending callbacks of the Steam client when its library is loaded;
// otherwise does nothing. Frame pacing calls it once per frame.
void steam_run_callbacks();
