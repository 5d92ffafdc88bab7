// Hero auto-battle: a hero the player does not control picks at random one
// of the things its battle menu offers that it can pay for, and queues it.
#pragma once
#include "battle/battle_setup.h"
#include "battle/battle_state.h"

// A random attack of the hero's spell list that qualifies, -1 when none.
int random_spell_from_list(BattleSlots& bslot, int hero, int list, const BattleHeroDefs* herodefs, bool check_costs,
                           bool honour_exclusion);
// The first slot 0-23 of the list that holds attack (and, with check, is
// usable and affordable), -1 when none.
int find_spell_slot(BattleSlots& bslot, int attack, int hero, int list, const BattleHeroDefs* herodefs, bool check);
// One turn of hero h; true when an attack was queued.
bool hero_auto_battle_turn(BattleState& bat, BattleSlots& bslot, int h, const BattleHeroDefs* herodefs);
