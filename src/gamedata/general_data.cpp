// The general data block and the option that raises the tag range.
#include "core/needs_gamedata.h"

std::vector<int32_t> gen(gen_length, 0);

int max_stat_cap() {
  // Option bit 32 is bit 0 of word 178 (bits 16..47 live in words 177, 178).
  return gen.size() > 178 && (gen[178] & 1) ? 15999 : 999;
}
