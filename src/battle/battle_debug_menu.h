// The author's debug keys during a battle and the "Battle Debug Menu" that
// lists the same actions by name: one list of actions, run with a key-mode
// context (the keyboard), a recording one (the captions are collected) or a
// matching one (only the action of the chosen caption runs).
#pragma once
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "core/shared_misc.h"   // DebugKeyList, debug_key_pressed
#include "gamedata/formation_records.h"

// context null: key mode.
void battle_debug_keys(DebugKeyList* context, BattleState& bat, BattleSlots& bslot, Formation& form);
void battle_debug_menu(BattleState& bat, BattleSlots& bslot, Formation& form);
// The menu's captions in the present state, in menu order.
std::vector<std::string> battle_debug_menu_captions(BattleState& bat, BattleSlots& bslot, Formation& form);
// Runs the action whose caption is given; nothing when no caption matches.
void battle_debug_choose(const std::string& caption, BattleState& bat, BattleSlots& bslot, Formation& form);
// The menu's cursor at its next opening (the last choice).
extern int battle_debug_menu_last_choice;
