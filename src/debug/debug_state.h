// The author's debug state: what the debug keys and the debug menu switch
// on and off, read by the map screen, the main loop and the overlays.
// Booleans are -1 for true, 0 for false. Main thread only.
#pragma once
#include <cstdint>
#include <string>

// One line of feedback on the map screen (debug_notification, drawn and
// counted down by the map screen) for ticks frames.
void show_debug_notice(const std::string& text, int32_t ticks);

extern int32_t textbox_info_on;
extern int32_t npc_info_mode;       // 0 off, 1 labels, 2 labels and walls
extern int32_t tag_debugger_mode;   // 0 off, 1 seven rows, 2 screen-high
extern int32_t free_camera_on;
extern int32_t random_battles_off;
extern int32_t walk_through_walls;
extern int32_t game_paused;
extern int32_t debug_menu_last_choice;  // kept for the whole run

// Every game-lifetime value back to off (a new game); the last menu choice stays.
void reset_debug_state();
