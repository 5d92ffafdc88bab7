// Checks and small helpers that the game-world command families share: the
// caterpillar rank and party slot checks, the party search by hero id and
// the wrapping arithmetic of script numbers.
#pragma once
#include <cstdint>
#include <string>

// "hero caterpillar party rank" 0..3 at level 4.
bool valid_rank(int32_t rank);
// "hero party slot" 0..40 at level.
bool valid_party_slot(int32_t slot, int level = 4);
// The first slot holding hero id, searched 0 up (or 40 down); -1 when none,
// reported at report_level when that is above 0.
int find_party_hero(int32_t id, bool from_top, int report_level);
// Reports message with the running command's name in front.
void command_error(const std::string& message, int level);

// Script arithmetic wraps at 32 bits; these never overflow.
inline int32_t wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
inline int32_t mul_wrap(int32_t a, int32_t b) { return wrap32(int64_t(a) * int64_t(b)); }
inline int32_t add_wrap(int32_t a, int32_t b) { return wrap32(int64_t(a) + int64_t(b)); }
inline int32_t abs_wrap(int32_t a) { return wrap32(a < 0 ? -int64_t(a) : int64_t(a)); }
inline int32_t neg_wrap(int32_t a) { return wrap32(-int64_t(a)); }
// A double as a 32-bit number, rounded to nearest and held within range.
int32_t round_saturate(double v);
// Absolute value modulo 4, as directions are taken.
inline int32_t direction_of(int32_t d) { return int32_t((d < 0 ? -int64_t(d) : int64_t(d)) % 4); }
