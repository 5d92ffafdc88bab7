// Writing save slot files: the whole game, or a range of script globals
// kept beside whatever else the slot file holds.
#pragma once
#include <cstdint>
#include <string>

// Writes the game into the slot file; false (logged) when nothing was
// written. The old slot file stays whole whenever the write fails.
bool savegame(int slot, const std::string& prefix);
// Replaces globals first..last (0 <= first <= last <= 50000) in slot's file.
bool savegame_globals_only(int slot, int first, int last);
