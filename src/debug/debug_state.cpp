/*
 * Defines the debug switches as plain globals, together with the two functions that post a notice
 * and put the switches back.
 */
#include "debug/debug_state.h"

#include "game/map_screen.h"

int32_t textbox_info_on = 0;
int32_t npc_info_mode = 0;
int32_t tag_debugger_mode = 0;
int32_t free_camera_on = 0;
int32_t random_battles_off = 0;
int32_t walk_through_walls = 0;
int32_t game_paused = 0;
int32_t debug_menu_last_choice = 0;

// A new notice replaces the one still showing, its countdown included.
void show_debug_notice(const std::string& text, int32_t ticks) {
  debug_notification = text;
  debug_notification_ticks = ticks;
}

void reset_debug_state() {
  debug_notification.clear();
  debug_notification_ticks = 0;
  textbox_info_on = npc_info_mode = tag_debugger_mode = 0;
  free_camera_on = random_battles_off = walk_through_walls = game_paused = 0;
}
