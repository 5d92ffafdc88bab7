// Battle set-up and tear-down, the routines that fill one enemy slot (used
// again when enemies join or change), the party copies and the choice of a
// formation from a random-battle formation set.
#pragma once
#include <array>
#include <cstdint>

#include "battle/battle_state.h"
#include "gamedata/formation_records.h"
#include "gamedata/hero_defs.h"

using BattleHeroDefs = std::array<HeroDef, 4>;

void setup_battle_state(BattleState& bat, BattleSlots& bslot);
void reset_battle_state(BattleState& bat);
void battle_setup(int formation_number, BattleState& bat, BattleSlots& bslot, BattleHeroDefs& herodefs,
                  Formation& form);
void setup_enemy_slot(int i, Formation& form, BattleState& bat, BattleSlots& bslot, bool at_start);
void enemy_slot_from_def(BattleSlot& slot);
void create_enemy_sprite(BattleSlot& slot, BattleState& bat, bool keep);
bool spawn_dies_without_boss(int slot, BattleSlots& bslot);
void spawned_enemy_dies(int slot, BattleState& bat, BattleSlots& bslot, Formation& form);
void battle_hp_mp_to_party(const BattleSlots& bslot);
void party_hp_mp_to_battle(BattleSlots& bslot);
// A formation of set (1-255), walking on from the last pick; -1 when the set
// has none.
int random_pick_formation(int set);
// Tear-down before the records are released: party copies, the value stack,
// the fade, the slices and the tags. Returns won.
bool battle_exit_cleanup(BattleState& bat, BattleSlots& bslot, const Formation& form, bool won);
// The value-stack depth when the battle began.
extern int32_t battle_stack_base;
// Whether enemy id names an enemy of the game (an id past gen(36) is
// logged, with where it came from, and counts as none).
bool valid_battle_enemy(int32_t id, const char* where);
