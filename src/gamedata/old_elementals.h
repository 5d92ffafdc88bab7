// Reading fixed-size game records of 16-bit words held one to an int32, and
// turning the elemental bits of older heroes, enemies and attacks into the
// multipliers and fail conditions used now.
#pragma once
#include <cstdint>
#include <span>

// Word n of a record, 0 outside it (records come from games: never trust n).
int32_t record_word(std::span<const int32_t> record, int n);
// -1 when flag bit of the bit set starting at word is set, else 0; a flag
// outside the record is clear.
int32_t record_flag(std::span<const int32_t> record, int word, int bit);
// The single-precision value whose low 16 bits are word n and high 16 bits
// word n + 1.
float record_real(std::span<const int32_t> record, int n);
// The two words of value, low half first, as signed 16-bit words.
void store_record_real(std::span<int32_t> record, int n, float value);

// Elements the game uses (its element count), kept within 0..64.
int game_element_count();

// 2 when weak, else 1; strong makes it 0.24 when also weak, else 0.12;
// absorb negates it.
float backcompat_multiplier(bool weak, bool strong, bool absorb);
// Elements 0..7 from bits e, e + 8, e + 16 (weak, strong, absorb) of the
// bit set at word 240 of a ".dt0" hero record; 1 for later elements.
float old_hero_elemental_resist(std::span<const int32_t> hero_record, int element);
// The same bits of the bit set at word 70 of an ".itm" item record.
float item_resist_from_bits(std::span<const int32_t> item_record, int element);
// The same bits of the enemy bit set (word 74) for elements 0..7; elements
// 8..15 are 1.8 when bit e + 16 is set, else 1; 1 from element 16.
float old_enemy_elemental_resist(std::span<const int32_t> enemy_record, int element);

// What an attack does when it meets an element: kind 0 is none.
struct AttackElementCondition {
  int32_t kind = 0;
  float value = 0;
};
// An attack record without stored conditions: bit 21 + element of the bit
// set at word 20 gives kind 3 (elements 0..7) or kind 5 (8..15), value 1.0;
// otherwise kind 0 and the value is left as it was.
void old_attack_fail_condition(AttackElementCondition& condition,
                               std::span<const int32_t> attack_record, int element);
