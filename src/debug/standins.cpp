// Tools of the debug menu that are not built yet: each says so once.
#include "core/standin.h"
#include "debug/debug_tools.h"
#include "debug/needs_battle.h"
#include "debug/needs_savegame.h"

void battle_formation_testing_menu(int32_t) { NOT_YET("battle_formation_testing_menu"); }
int32_t pick_save_slot() {
  NOT_YET("pick_save_slot");
  return -1;
}
bool teleport_tool() {
  NOT_YET("teleport_tool");
  return false;
}
