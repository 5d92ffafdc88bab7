/*
 * Builds the general data, combatants and attacks that battle tests run on without opening a game.
 * reset_game_words replaces the whole of gen, so it has to run before set_option_bit, or the bits
 * set earlier are lost.
 */
#include "battle/support_battle.h"

#include "core/needs_gamedata.h"
#include "core/random.h"

namespace battle_test {

void reset_game_words() {
  gen.assign(500, 0);
  gen[89] = 8;
  gen[186] = 20;
  for (size_t i = 0; i < uilook.size(); ++i) uilook[i] = int32_t(i);
  reseed_random(1);
}

void set_option_bit(int n, bool on) {
  // Option bits lie in three separate runs of words: 0 to 15 in word 101, 16 to 47 in 177 and 178,
  // the rest from 222 on. Bit 29 is therefore bit 13 of word 177.
  const int word = n < 16 ? 101 + n / 16 : n < 48 ? 177 + (n - 16) / 16 : 222 + (n - 48) / 16;
  const int bit = n < 16 ? n : n < 48 ? (n - 16) % 16 : (n - 48) % 16;
  if (on) gen[size_t(word)] |= 1 << bit;
  else gen[size_t(word)] &= ~(1 << bit);
}

BattleSlot combatant(std::initializer_list<int32_t> stats) {
  BattleSlot s;
  int k = 0;
  for (int32_t v : stats) {
    s.stat.cur[size_t(k)] = s.stat.max[size_t(k)] = v;
    if (++k == 12) break;
  }
  for (int r = statPoison; r <= statMute; ++r) s.stat.cur[size_t(r)] = s.stat.max[size_t(r)] = 1000;
  s.elementals.fill(1.0f);
  s.last_harmed_by = s.last_cured_by = s.last_attacked_by = -1;
  return s;
}

AttackData attack(std::initializer_list<std::pair<int, int32_t>> values) {
  AttackData a;
  a.multipliers = {1, 1, 1, 1, 0};
  a.extra_multiplier = 1;
  for (const auto& [pos, v] : values) a.value(pos) = v;
  return a;
}

}  // namespace battle_test
