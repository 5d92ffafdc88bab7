// Record words and old elemental bits.
#include "gamedata/old_elementals.h"

#include <algorithm>
#include <bit>

#include "core/needs_gamedata.h"   // gen

namespace {

// A ".dt0" hero record keeps its bit words at 240 to 242, after the spell
// lists (words 47 to 238); its weak, strong and absorb bits are bits 0 to
// 23 there, below the rename and list flags (bits 24 to 26). Word 70 is the
// bit set of an ".itm" item record, which old items share the rule with.
constexpr int kHeroBitsWord = 240;
constexpr int kItemBitsWord = 70;
constexpr int kEnemyBitsWord = 74;
constexpr int kAttackBitsWord = 20;

bool bit_set(std::span<const int32_t> record, int word, int bit) {
  return record_flag(record, word, bit) != 0;
}

// Elements 0..7: weak, strong and absorb bits e, e + 8, e + 16.
float resist_from_bits(std::span<const int32_t> record, int word, int element) {
  return backcompat_multiplier(bit_set(record, word, element), bit_set(record, word, element + 8),
                               bit_set(record, word, element + 16));
}

}  // namespace

int32_t record_word(std::span<const int32_t> record, int n) {
  if (n < 0 || size_t(n) >= record.size()) return 0;
  return record[size_t(n)];
}

int32_t record_flag(std::span<const int32_t> record, int word, int bit) {
  if (word < 0 || bit < 0) return 0;
  return (record_word(record, word + bit / 16) >> (bit % 16)) & 1 ? -1 : 0;
}

float record_real(std::span<const int32_t> record, int n) {
  uint32_t bits = (uint32_t(record_word(record, n)) & 0xFFFFu) |
                  ((uint32_t(record_word(record, n + 1)) & 0xFFFFu) << 16);
  return std::bit_cast<float>(bits);
}

void store_record_real(std::span<int32_t> record, int n, float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  if (n >= 0 && size_t(n) < record.size()) record[size_t(n)] = int16_t(bits & 0xFFFFu);
  if (n >= -1 && size_t(n + 1) < record.size()) record[size_t(n + 1)] = int16_t(bits >> 16);
}

int game_element_count() {
  int count = gen.size() > 89 ? gen[89] : 0;
  return std::clamp(count, 0, 64);
}

float backcompat_multiplier(bool weak, bool strong, bool absorb) {
  float multiplier = weak ? 2.0f : 1.0f;
  if (strong) multiplier = weak ? 0.24f : 0.12f;
  return absorb ? -multiplier : multiplier;
}

float old_hero_elemental_resist(std::span<const int32_t> hero_record, int element) {
  if (element < 0 || element >= 8) return 1.0f;
  return resist_from_bits(hero_record, kHeroBitsWord, element);
}

float item_resist_from_bits(std::span<const int32_t> item_record, int element) {
  if (element < 0 || element >= 8) return 1.0f;
  return resist_from_bits(item_record, kItemBitsWord, element);
}

float old_enemy_elemental_resist(std::span<const int32_t> enemy_record, int element) {
  if (element < 0 || element >= 16) return 1.0f;
  if (element < 8) return resist_from_bits(enemy_record, kEnemyBitsWord, element);
  return bit_set(enemy_record, kEnemyBitsWord, element + 16) ? 1.8f : 1.0f;
}

void old_attack_fail_condition(AttackElementCondition& condition,
                               std::span<const int32_t> attack_record, int element) {
  condition.kind = 0;
  if (element < 0 || element >= 16 || !bit_set(attack_record, kAttackBitsWord, 21 + element)) {
    return;
  }
  condition.kind = element < 8 ? 3 : 5;
  condition.value = 1.0f;
}
