// The definition behind a hero's battle menu. The entries themselves come
// with the battle menus; until then a hero's menu is the game's battle menu
// record (or the default layout) as loaded.
#pragma once
#include "gamedata/hero_defs.h"
#include "menus/menu_def.h"

// The menu record (gen(236) - 1 for battles) with its items, or, for a
// record below 0 or past the last one (logged), the default layout.
void init_battle_menudef(MenuDef& menu, int record);
void populate_battle_menu_menudef(int hero_slot, MenuDef& menu, const HeroDef& herodef);
