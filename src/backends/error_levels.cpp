// Which error levels the player gets to see.
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"

bool should_show_error(int level) {
  if (level > 5) return true;
  // General data word 205 is the game's debug-mode option.
  return level > 1 && gen.size() > 205 && gen[205] != 0;
}
