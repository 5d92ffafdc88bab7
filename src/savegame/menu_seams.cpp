// What the menus and the script commands ask of save games.
#include <cstdint>
#include <string>

#include "menus/menu_activate.h"
#include "savegame/save_slots.h"
#include "savegame/save_write.h"
#include "script/needs_savegame.h"

void savegame(int32_t slot) { savegame(slot, std::string()); }

int32_t last_save_slot() { return lastsaveslot; }
