// What the built-in commands ask of save games and the storefront client
// (src/savegame).
#pragma once
#include <cstdint>
#include <string>

// The last save slot used (0 none, else 1..1000), as "lastsaveslot" reads it.
void set_last_save_slot(int32_t slot);
// Shows value under key in the storefront's rich presence; "" clears it.
void steam_set_rich_presence(const std::string& key, const std::string& value);
