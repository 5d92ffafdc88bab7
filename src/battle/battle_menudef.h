// The definition behind a battle menu: a hero's entries from its definition
// node "battle_menus" (laid over the game's battle menu record), and the
// menu of an enemy the player controls.
#pragma once
#include "battle/battle_state.h"
#include "gamedata/hero_defs.h"
#include "menus/battle_menudefs.h"
#include "menus/menu_def.h"

// Entry types of a battle menu.
enum BattleMenuKind : int32_t {
  battleMenuAttack = 5,   // subtype: attack id
  battleMenuSpells = 6,   // subtype: spell list 0-3
  battleMenuItems = 7,
  battleMenuSkip = 8,     // subtype 1: the entry added automatically
};

void populate_battle_menu_menudef(int hero_slot, MenuDef& menu, const HeroDef& herodef);
void populate_enemy_battle_menu(BattleState& bat, BattleSlots& bslot, int slot);
// Number of non-empty slots of spell list `list` of party hero `hero`.
int count_spells_in_list(int hero, int list);
