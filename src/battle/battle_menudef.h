// The definition behind a hero's battle menu. The entries themselves come
// with the battle menus; until then a hero's menu is the game's battle menu
// record (or the default layout) as loaded.
#pragma once
#include "gamedata/hero_defs.h"
#include "menus/battle_menudefs.h"
#include "menus/menu_def.h"

void populate_battle_menu_menudef(int hero_slot, MenuDef& menu, const HeroDef& herodef);
