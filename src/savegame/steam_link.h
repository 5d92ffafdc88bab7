// The Steam client link: "libsteam_api.so" from the program's own folder,
// loaded at start-up when it is there and used through its flat entry
// points; without it every call does nothing.
#pragma once
#include <string>

#include "savegame/steam_calls.h"

// Loads and starts the library from the program's folder; false (logged)
// when the game runs without Steam.
bool steam_init();
void steam_shutdown();
