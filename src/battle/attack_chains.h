// Attack chains: an attack leading to another, after it (normal and else
// chains) or in its place (instead chain), at a rate and on a condition.
#pragma once
#include "battle/battle_state.h"
#include "gamedata/attack_records.h"

bool check_attack_chain(const AttackChain& chain, const BattleState& bat, const BattleSlots& bslot);
bool knows_attack(int slot, int attack, const BattleSlots& bslot);
// Fires the chain: the chained attack takes over at once or is queued.
bool spawn_chained_attack(const AttackChain& chain, const AttackData& attack, BattleState& bat, BattleSlots& bslot);
bool try_attack_chain(const AttackChain& chain, const AttackData& attack, BattleState& bat, BattleSlots& bslot);
// Whether attack + 1 value names an attack of the game (others count as no
// chain).
bool valid_chained_attack(int32_t attack_plus_one);
