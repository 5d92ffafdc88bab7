// The game-data upgrader: brings the lumps of the game in the working folder
// (always the player's own copy, never the game as chosen) up to the current
// format, step by step, then writes the general data back. Every step is
// guarded by the format version, a fix bit or a missing lump, so running it
// on a current game changes nothing but a few defaults. Main thread only.
#pragma once
#include <string>

// The command-line options "full-upgrade" and "time-upgrade"; whoever opens
// the game sets them before calling upgrade.
struct UpgradeOptions {
  bool full = false;   // also the conversions that only the editor needs
  bool time = false;   // time the messages and log the total
};
extern UpgradeOptions upgrade_options;

// Upgrades the game in workingdir; show_on_screen shows the progress on the
// upgrade console.
void upgrade(bool show_on_screen);

// The map lumps of a 1997 game: the general map data from the map words of
// the general data, NPC locations facing down.
void upgrade_1997_maps();
// Clears words 4 to 19 of every map's general map data (games of format 2
// or older only; newer ones are refused with a log line).
void zero_out_pre_july_8_1999_general_map_data_garbage();

// The edit password in the current storage form (store_edit_password), then
// the caller's copy of the text wiped. The text is never logged or kept.
void store_password(std::string& password);

// Once per game (fix bit 31): a game with a script named
// "tryingtomovedirection" gets the option "Use old direction key
// tiebreaking". The upgrader's last step before it saves.
void check_old_direction_key();
inline void check_direction_key_tiebreak() { check_old_direction_key(); }
