// The battle loop: battle_fight (declared for its callers in
// menus/needs_battle.h) runs one battle as a modal loop, 55 ms a tick.
#pragma once
#include <functional>
#include <vector>

#include "battle/battle_state.h"
#include "gamedata/attack_records.h"
#include "gamedata/formation_records.h"

bool battle_fight(int32_t formation);
void check_battle_outcome(int finished_attack, BattleState& bat, BattleSlots& bslot, Formation& form);
bool battle_timers();
void battle_pause(BattleState& bat);

// How the last battle ended.
enum class BattleEnd { won, lost, ran, timer, limit };
extern BattleEnd last_battle_end;

// Observers and run options of a battle, for tools that play battles without
// a screen: with headless set nothing is drawn, faded or waited for and the
// victory display advances by itself. stop answers true to end the battle
// (as "limit").
struct BattleHooks {
  bool headless = false;
  bool auto_battle_heroes = false;   // every hero fights by auto-battle
  std::function<void(const BattleState&, const BattleSlots&)> after_setup;
  std::function<void(const BattleState&, int slot, bool pass)> turn;
  std::function<void(const BattleState&, const std::vector<int>& order)> round;
  std::function<void(const BattleState&, int slot)> dead;
  // An attack about to play (its list built), one strike of it, an enemy
  // joining the battle, a caption set.
  std::function<void(const BattleState&, const AttackData&)> action;
  std::function<void(const BattleState&, const BattleSlots&, int target, int result)> struck;
  std::function<void(const BattleState&, const BattleSlots&, int slot)> joined;
  std::function<void(const BattleState&)> caption;
  std::function<bool(const BattleState&)> stop;
  std::function<void(const BattleState&, const BattleSlots&)> finished;
  // Headless, the scene is still drawn onto this page when it is 0 or more,
  // and drawn is called with it each tick.
  int draw_page = -1;
  std::function<void(const BattleState&, const BattleSlots&, int page)> drawn;
};
extern BattleHooks* battle_hooks;
bool battle_headless();
void battle_trace_turn(const BattleState& bat, int slot, bool pass);
void battle_trace_dead(const BattleState& bat, int slot);
void battle_trace_round(const BattleState& bat, const BattleSlots& bslot, const Formation& form);
// The formation of the last battle begun (-1 none).
extern int32_t last_formation;
