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
void edit_general_bitsets() { NOT_YET("edit_general_bitsets"); }
void edit_backcompat_bitsets() { NOT_YET("edit_backcompat_bitsets"); }
void edit_battle_bitsets() { NOT_YET("edit_battle_bitsets"); }
void mouse_options_menu() { NOT_YET("mouse_options_menu"); }
void edit_general_data_array(std::vector<int32_t>&, const std::string&) {
  NOT_YET("edit_general_data_array");
}
void engine_settings_menu() { NOT_YET("engine_settings_menu"); }
