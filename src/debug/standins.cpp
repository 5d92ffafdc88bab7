// Stand-ins for the debug tools still to come.
#include <string>

#include "core/standin.h"
#include "game/needs_debug.h"

// ---- The NPC info overlay's mouse box (game/needs_debug.h) ----------------------------
std::string describe_npc_info(int) {
  NOT_YET("describe_npc_info");
  return "";
}
