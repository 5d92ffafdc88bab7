/*
 * Fills the command table by running each family's registering function in turn; those functions
 * pair command numbers with handlers.
 */
#include "script/commands/families.h"

// A family declared in the header but not called here gets none of its commands from this
// function, so the two lists must match.
void register_all_command_families() {
  register_wait_commands();
  register_global_commands();
  register_string_commands();
  register_party_commands();
  register_hero_stat_commands();
  register_npc_commands();
  register_map_commands();
  register_money_item_commands();
  register_later_map_commands();
  register_later_party_commands();
  register_battle_data_commands();
  register_formation_commands();
  register_slice_tree_commands();
  register_slice_geometry_commands();
  register_slice_content_commands();
  register_slice_arrangement_commands();
  register_sprite_commands();
  register_script_data_commands();
  register_palette_audio_commands();
  register_platform_display_commands();
  register_input_commands();
  register_screen_commands();
  register_menu_commands();
  register_menu_item_commands();
  register_debugger_commands();
  register_save_commands();
}
