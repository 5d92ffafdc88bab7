// Attack record conversion.
#include "gamedata/attack_records.h"

#include <algorithm>
#include <vector>

#include "core/needs_game.h"      // game_lump_prefix
#include "core/needs_gamedata.h"  // getfixbit, read_fixed_string
#include "gamedata/names.h"       // read_attack_record
#include "gamedata/record_sizes.h"
#include "storage/records.h"

namespace {

// Turns the joined words of an attack record into an AttackData. load_attack_data reads the record
// and convertattackdata fills the attack, mostly by walking tables that pair runs of positions
// with runs of words or bits. Fields that need arithmetic, inversion or a choice by fix bit are
// handled apart from the tables, and the defaults for older data come last because they overwrite
// values already copied.
constexpr int kDt6Words = 40;
constexpr int kBits1 = 20;  // bits 0..63
constexpr int kBits2 = 65;  // bits 0..127
constexpr int kNameLength = 10;
constexpr int kTextLength = 38;
constexpr int kTargetWord = 313;  // stored + 1: 0 means the attack has none
// Three words per element, a kind and a two-word real. For 64 elements that is 192 words, ending
// just before kTargetWord at 313.
constexpr int kConditionWord = 121;

struct WordRun {
  int position, word, count;
};
// An entry {19, 8, 4} copies words 8..11 to positions 19..22. Positions with their own member or
// special rule, such as 207, must stay out of the runs.
constexpr WordRun kWordRuns[] = {
    {3, 0, 2},     {12, 2, 6},     {18, 58, 1},   {19, 8, 4},    {23, 14, 3},   {26, 319, 2},
    {28, 17, 3},   {31, 100, 1},   {32, 36, 1},   {34, 57, 1},   {35, 59, 6},   {41, 93, 6},
    {175, 99, 1},  {206, 117, 1},  {208, 119, 2}, {210, 339, 1}, {211, 323, 2}, {218, 337, 1},
    {220, 338, 1}, {221, 344, 12}, {357, 340, 1},
};
struct BitRun {
  int position, bitset, bit, count;
};
// An entry {302, kBits1, 37, 12} sends bits 37..48 to positions 302..313. Element flags are
// missing here because their bits lie in two separate ranges.
constexpr BitRun kBitRuns[] = {
    {233, kBits1, 0, 5},  {302, kBits1, 37, 12}, {314, kBits1, 49, 4}, {318, kBits2, 35, 1},
    {319, kBits1, 53, 4}, {323, kBits2, 26, 2},  {325, kBits1, 57, 3}, {328, kBits2, 25, 1},
    {329, kBits1, 60, 3}, {332, kBits2, 34, 1},  {333, kBits1, 63, 1}, {334, kBits2, 21, 2},
    {336, kBits2, 0, 17}, {353, kBits2, 17, 4},  {358, kBits2, 23, 2}, {360, kBits2, 28, 6},
};
constexpr int kInvertedPosition = 328;
constexpr int kElementFlagPosition = 238;
// Each real takes two words, so the five start at 325, 327, 329, 331 and 333, and the extra one
// follows at 335.
constexpr int kMultiplierWord = 325;
constexpr int kExtraMultiplierWord = 335;

// A counted string: length word, one word skipped, one character per word.
std::string counted_string(std::span<const int32_t> record, int word, int limit) {
  int length = std::clamp(int(record_word(record, word)), 0, limit);
  // Limits the length to characters the record really holds: with 30 words and the length at word
  // 24, at most 30 - 24 - 2 = 4 are read. The max keeps it from going negative when the record
  // ends earlier.
  length = std::min(length, std::max(0, int(record.size()) - word - 2));
  std::string text;
  for (int i = 0; i < length; i++) text += char(record_word(record, word + 2 + i));
  return text;
}

// Fix bit 17 decides for all elements at once whether conditions are read or derived from the old
// bits. elements must not exceed 64, the size of element_fail.
void read_element_conditions(std::span<const int32_t> record, AttackData& attack, int elements) {
  bool stored = getfixbit(17);
  for (int e = 0; e < elements; e++) {
    AttackElementCondition& condition = attack.element_fail[size_t(e)];
    if (stored) {
      condition.kind = record_word(record, kConditionWord + 3 * e);
      condition.value = record_real(record, kConditionWord + 3 * e + 1);
    } else {
      old_attack_fail_condition(condition, record, e);
    }
  }
}

}  // namespace

// A position out of range gives slot 0, so a stray write cannot touch a real field. The const form
// answers 0 there rather than the slot's content.
int32_t& AttackData::value(int position) {
  if (position < 1 || position > kLastPosition) return values_[0];
  return values_[size_t(position)];
}

int32_t AttackData::value(int position) const {
  if (position < 1 || position > kLastPosition) return 0;
  return values_[size_t(position)];
}

void attack_chain_from_record(AttackChain& chain, std::span<const int32_t> record,
                              const std::array<int, 5>& words, int bit_word) {
  chain.attack = record_word(record, words[0]);
  chain.rate = record_word(record, words[1]);
  chain.mode = record_word(record, words[2]);
  chain.value1 = record_word(record, words[3]);
  chain.value2 = record_word(record, words[4]);
  for (int i = 0; i < 5; i++) chain.flags[size_t(i)] = record_flag(record, bit_word, i);
}

void convertattackdata(std::span<const int32_t> record, AttackData& attack) {
  attack.name = counted_string(record, 24, kNameLength);
  attack.description = read_fixed_string(record, 73, kTextLength);
  attack.caption = read_fixed_string(record, 37, kTextLength);

  int target = record_word(record, kTargetWord);
  attack.value(5) = target > 0 ? -1 : 0;
  // The stored number is one higher than the picture: a stored 1 gives picture 0, and -1 stands
  // for no weapon.
  attack.value(6) = target > 0 ? target - 1 : -1;
  if (target > 0) {
    for (int i = 0; i < 5; i++) attack.value(7 + i) = record_word(record, kTargetWord + 1 + i);
  } else {
    attack.value(7) = -1;
  }
  for (const WordRun& run : kWordRuns) {
    for (int i = 0; i < run.count; i++)
      attack.value(run.position + i) = record_word(record, run.word + i);
  }
  attack.value(207) = record_word(record, 118) - 1;

  int elements = game_element_count();
  read_element_conditions(record, attack, elements);
  attack_chain_from_record(attack.chain, record, {12, 13, 101, 102, 103}, 104);
  // Rate and mode lie the other way round here than in the first chain: rate is word 107 and mode
  // 106. The list is always attack, rate, mode, value1, value2.
  attack_chain_from_record(attack.else_chain, record, {105, 107, 106, 108, 109}, 110);
  attack_chain_from_record(attack.instead_chain, record, {111, 113, 112, 114, 115}, 116);
  for (int i = 0; i < 5; i++)
    attack.multipliers[size_t(i)] = record_real(record, kMultiplierWord + 2 * i);
  attack.extra_multiplier = record_real(record, kExtraMultiplierWord);

  for (int e = 0; e < elements; e++) {
    // Elements 0..15 use bits 5..20 of the first set. Later ones use the second set from bit 80,
    // since 64 + 16 = 80, up to bit 127 for element 63.
    attack.value(kElementFlagPosition + e) =
        e < 16 ? record_flag(record, kBits1, 5 + e) : record_flag(record, kBits2, 64 + e);
  }
  for (const BitRun& run : kBitRuns) {
    for (int i = 0; i < run.count; i++) {
      attack.value(run.position + i) = record_flag(record, run.bitset, run.bit + i);
    }
  }
  // Must follow the bit runs, which have just put the raw bit here; a clear bit becomes -1.
  attack.value(kInvertedPosition) = attack.value(kInvertedPosition) ? 0 : -1;

  // Comes after the multipliers and bit runs because it replaces some of the former and reads
  // position 330 from the latter.
  if (!getfixbit(29)) {
    for (int i = 0; i < 4; i++) attack.multipliers[size_t(i)] = 1.0f;
    attack.extra_multiplier = 1.0f;
    attack.value(218) = attack.value(330) == 0 ? 20 : 0;
  }
}

// The buffer is zeroed before the checks, so a negative attack number leaves zeros and not the
// previous record.
void read_attack_dt6(std::span<int32_t> buffer, int attack) {
  std::fill(buffer.begin(), buffer.end(), 0);
  int words = std::min(kDt6Words, int(buffer.size()));
  if (attack < 0 || words <= 0) return;
  loadrecord(buffer, game_lump_prefix + ".dt6", words, attack, false, true);
}

void load_attack_data(AttackData& attack, int id) {
  std::vector<int32_t> record(size_t(kDt6Words + std::max(0, int(dimbinsize(0))) + 1), 0);
  read_attack_record(record, id);
  convertattackdata(record, attack);
  // Conversion leaves the id alone, so it has to be set here.
  attack.id = id;
}
