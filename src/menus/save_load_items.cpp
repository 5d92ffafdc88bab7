// The Save and Load items of the menus and shops open the save games' slot
// menus.
#include "menus/menu_activate.h"
#include "menus/needs_savegame.h"

int32_t picksave() { return pick_save_slot(); }
// A refused load menu (nothing saved) sounds the cancel.
int32_t pickload() { return pick_load_slot(false, true); }
