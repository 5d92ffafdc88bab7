// The tick-level mouse controls of the game world that the game's mouse
// options switch on: clicking text boxes on, using the hero by clicking on
// the leader, and walking the leader to a clicked tile or NPC.
#pragma once
#include <cstdint>

#include "core/xypair.h"

// The map world these controls read and steer; by default the map world's own
// (backends/needs_game.h), tests put in their own.
struct MapMouseServices {
  XYPair (*heropos)(int rank);
  int32_t (*map_top_offset)();
  int (*npc_at_pixel)(XYPair pixel);
  bool (*check_npc_reachable)(int npc, int flags);
  void (*use_npc)(int npc, int flags);
  int32_t (*current_map_number)();
  void (*set_hero_facing)(int rank, int direction);
  bool (*leader_walkabout_contains)(XYPair screen_point);
  int32_t (*textbox_choices_flag)();
  bool (*textbox_choice_box_accepts)(XYPair screen_point);
  int32_t& (*leader_path_field)(int field);
  int32_t& (*pathing_state_word)();
};
extern MapMouseServices map_mouse_services;

// While a text box waits: a left-button release that clicking text boxes
// allows (on its choice box when it offers choices), or the Use key.
bool textbox_advance_key();
// The Use key, or with "/mouse/move_hero" a left-button release on the
// leader; false while bit 13 of gen[44] suspends the hero's use.
bool use_key_or_leader_click();
// On a click with mouse movement on: uses a reachable clicked NPC at once,
// else sets the leader's path target to the NPC or the clicked tile.
void mouse_click_on_map();
