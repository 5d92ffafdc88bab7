// Attack definitions from joined attack records: words 0..39 from ".dt6",
// the rest from "attack.bin" (read_attack_record, gamedata/names.h).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "gamedata/old_elementals.h"

// A chained attack: attack + 1 (0 none), rate, mode, value1, value2, then
// the flags must_know, no_delay, never_blocks, dont_retarget, invert (-1/0).
struct AttackChain {
  int32_t attack = 0;
  int32_t rate = 0;
  int32_t mode = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  std::array<int32_t, 5> flags{};
};

// An attack definition, its values numbered by position 0..365 in stored
// order. Texts (1, 2, 33), element conditions (47..174), chains (176..205)
// and reals (213..217, 219) have their own members; every other position is
// an integer in value().
struct AttackData {
  static constexpr int kLastPosition = 365;
  int32_t id = 0;                 // position 0
  std::string name;               // 1
  std::string description;        // 2
  std::string caption;            // 33
  std::array<AttackElementCondition, 64> element_fail{};   // 47..174
  AttackChain chain, else_chain, instead_chain;          // 176, 186, 196
  std::array<float, 5> multipliers{};                     // 213..217
  float extra_multiplier = 0;                             // 219

  // The integer at position 1..365; any other position is a spare slot.
  int32_t& value(int position);
  int32_t value(int position) const;

 private:
  std::array<int32_t, kLastPosition + 1> values_{};
};

// Copies the five words in the order given, then bits 0..4 of bit_word.
void attack_chain_from_record(AttackChain& chain, std::span<const int32_t> record,
                              const std::array<int, 5>& words, int bit_word);
// Fills attack from a joined record (the id is not touched). Element
// conditions are stored when fix bit 17 is set, else come from the old bits;
// older data (fix bit 29 clear) gets the defaults of the values it lacks.
void convertattackdata(std::span<const int32_t> record, AttackData& attack);
// The 40 words of ".dt6" record attack into buffer (zeros past the lump).
void read_attack_dt6(std::span<int32_t> buffer, int attack);
// Reads and converts attack id; its id becomes id.
void load_attack_data(AttackData& attack, int id);
