// Loading a saved game into the running game. The slot is read and checked
// before anything of the game in progress changes: a slot that cannot be
// loaded is reported ("Couldn't load save slot <prefix><slot>: <reason>")
// and play, or the title, goes on as it was.
#pragma once
#include <string>

// Reads the slot and keeps it for doloadgame; false (reported, nothing
// changed) when it cannot be loaded.
bool begin_loadgame(int slot, const std::string& prefix);
// Why the slot cannot be loaded, "" when it can; the slot is kept for
// loadgame as begin_loadgame keeps it.
std::string read_save_slot(int slot, const std::string& prefix);
// Puts the slot read by begin_loadgame (read now when none is kept) into the
// game state; the game has been reset for it. "" or the reason it failed.
std::string loadgame(int slot, const std::string& prefix);
// loadgame, then the load-game script and the saved map.
void doloadgame(int slot, const std::string& prefix);
// Forgets a slot read by begin_loadgame.
void drop_read_save_slot();
void delete_every_state_tempfile();
