// The general data block and the option that raises the tag range.
#include "core/bitarray.h"  // preference_bit
#include "core/needs_gamedata.h"

std::vector<int32_t> gen(gen_length, 0);

int max_stat_cap() { return preference_bit(32) ? 15999 : 999; }
