// Battle menus: each tick the open hero's menu gets its entries enabled or
// disabled (with the automatic Skip Turn when nothing can be used) and takes
// keys and mouse; the spell and item lists it opens run in their own files.
#pragma once
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "core/needs_backends.h"   // MouseInfo

void update_battle_menu(int slot, BattleSlots& bslot, BattleState& bat, const BattleHeroDefs* herodefs);
bool battle_menu_has_usable_item(int slot, BattleSlots& bslot, BattleState& bat, const BattleHeroDefs* herodefs);
void add_skip_turn_item(BattleSlot& slot);
void hero_battle_menu_tick(BattleState& bat, BattleSlots& bslot, const BattleHeroDefs* herodefs);
// The mouse rules of the battle menus and lists: the game's
// "/mouse/mouse_battles" setting.
bool battle_mouse_on();
// A click (a release after a drag of at most 9 pixels) of the buttons.
bool battle_mouse_clicked(const MouseInfo& mouse, int32_t buttons);
