// Tags: the numbered on/off flags that game data and scripts test and set.
// A tag condition value is 0 (no condition: the caller's default), 1 (always
// false), -1 (always true), N >= 2 (tag N is on) or -N (tag N is off). Values
// whose size is above the highest normal tag number T (max_stat_cap) address
// the one-time-use bits instead, reduced by T + 1 toward zero.
#pragma once
#include <cstdint>
#include <span>

// The value of set_tag that sets a tag by the sign of its number.
constexpr int tag_by_sign = 4444;

// -1 or 0: the condition against the game's tag and one-time bits. A flag
// beyond the stored bits gives default_value.
int tag_is_set(int tag, int default_value);
int tag_is_on(int tag);
// tag_is_set against the given bits, without the one-time mapping.
int tag_check_bits(std::span<const int32_t> bits, int tag, int default_value);

// value tag_by_sign: a tag >= 2 is set on, a tag <= -2 off. Any other value
// is stored (non-zero on, 0 off) as flag |tag|. Tags -1, 0 and 1 are left alone.
void set_tag(int tag, int value);
void set_tag_in_bits(std::span<int32_t> bits, int tag, int value);
