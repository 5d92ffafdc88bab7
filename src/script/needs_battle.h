// What the game-world commands ask of the battle system (src/battle): the
// rewards of the last won battle, the battle stat names and attacks used
// outside battle, and the formation of the last battle. (Battles themselves
// and the formation-set pick are game/needs_battle.h's.)
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct FoundItem {
  int32_t item = 0;
  int32_t count = 0;
};
struct BattleRewards {
  int32_t gold = 0;
  int32_t exp = 0;
  std::array<FoundItem, 17> found{};
};
extern BattleRewards last_battle_rewards;
// The name of battle stat 0..15.
std::string battle_statnames(int32_t stat);
// Non-zero when the attack was used by attacker (-1: the party) on target
// (-1: the whole active party).
int32_t outside_battle_attack(int32_t attack, int32_t attacker, int32_t target);
// The formation of the last battle begun (-1 none).
extern int32_t last_formation;
