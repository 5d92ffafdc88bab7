// What the audio side asks of the game flow (src/game): the map-music change
// that a map queues for a later tick. An explicit song choice cancels it, so
// that the queued one does not override it. Below it, what the mouse
// controls of the map ask of the map world.
#pragma once
#include <cstdint>

#include "core/xypair.h"

struct QueuedMusicChange {
  int32_t countdown = 0;  // ticks; the main loop plays the song when it is 1
  int32_t song = -1;      // negative: stop the music
};
extern QueuedMusicChange queued_music_change;

// ---- The map world, for the mouse controls of the map (backends/map_mouse.h) ----

// Pixel position of caterpillar rank 0..3 on the map.
XYPair heropos(int rank);
// The map's top offset in pixels: a clicked map y less this offset falls on
// the tile and the hero it was aimed at.
int32_t map_top_offset();
// The NPC instance at a map pixel, -1 for none.
int npc_at_pixel(XYPair pixel);
// Whether the leader can use NPC npc from where it stands (flags 0).
bool check_npc_reachable(int npc, int flags);
// The NPC use of the map world (flags 0).
void use_npc(int npc, int flags);
// The number of the current map.
int32_t current_map_number();
// Turns caterpillar rank 0..3 to a direction (0 up, 1 right, 2 down, 3 left).
void set_hero_facing(int rank, int direction);
// Whether the screen point lies on the leader's walkabout slice.
bool leader_walkabout_contains(XYPair screen_point);
// The waiting text box's choices flag: -1 while it offers choices.
int32_t textbox_choices_flag();
// Whether the waiting text box has no "textbox choice box" slice (lookup
// code -100018) under its root, or the screen point lies inside that slice.
bool textbox_choice_box_accepts(XYPair screen_point);
// Field 0..7 of the leader's path record (the first of the caterpillar's
// pathing records), and the first word of the path state after the four
// records.
int32_t& leader_path_field(int field);
int32_t& pathing_state_word();

// ---- The global keys' way out (backends/global_keys.cpp) ---------------------------
// Saves the window settings when no game is open, else a full-screen state
// the user changed, and ends the program through the exit routine.
[[noreturn]] void exit_saving_settings(int exit_code);
