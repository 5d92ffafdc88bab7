// Battle steps that come with the action resolution, animation, menus,
// targeting, enemy AI, auto-battle, running away, the battle UI and the
// debug tools, each defined by its own file of this library (enemy_ai.cpp,
// battle_menus.cpp, ...).
#pragma once
#include "battle/battle_state.h"
#include "gamedata/formation_records.h"

// Each answers true when the combatant chose an attack.
bool run_enemy_ai(BattleState& bat, BattleSlots& bslot, int slot, Formation& form);
bool run_hero_auto_battle(BattleState& bat, BattleSlots& bslot, int slot);
bool run_battle_menus(BattleState& bat, BattleSlots& bslot, int slot);
void resolve_attack(AttackData& attack, BattleState& bat, BattleSlots& bslot, Formation& form);
// One player step of the op list, each tick while it plays.
void play_attack_animation(AttackData& attack, BattleState& bat, BattleSlots& bslot, Formation& form);
// true when the party has run away.
bool running_away_step(BattleState& bat, BattleSlots& bslot);
// Aiming the chosen attack, each tick while targ.mode is above 0.
void hero_targeting_step(BattleState& bat, BattleSlots& bslot);
// The open spell or item list, drawn over the scene.
void draw_battle_lists(BattleState& bat, BattleSlots& bslot, int page);
// The author's overlays and the timer text, drawn last.
void draw_battle_overlays(BattleState& bat, BattleSlots& bslot, int page);
// The author's record of every slot, written to the debug log.
void dump_battle_slots(BattleState& bat, BattleSlots& bslot, Formation& form);
void update_battle_ui(BattleState& bat, BattleSlots& bslot);
void draw_harm_text(BattleSlots& bslot, Slice* layer, int page);
