// Drawing the map screen: one frame of the game's slice tree and what is
// drawn over it, and the walkabouts' animation speed.
#pragma once
#include <cstdint>
#include <string>

struct Slice;

// The text of the show-value commands, drawn at the bottom left.
extern std::string shown_value_text;
// A debug notice and the ticks it stays on screen.
extern std::string debug_notification;
extern int32_t debug_notification_ticks;
// Set by the hero step on a harm tile: the next frame is covered by one
// colour.
extern bool harm_tile_flash;

// Clears the page to the UI background colour and draws the tree on it.
void draw_whole_screen(Slice* slice, int page);
// One frame of the map screen on the draw page.
void draw_game_screen();
// The visible script strings.
void draw_script_strings();
// The camera follows its mode and is kept within the map.
void update_camera();

// Ticks per walkabout animation step: gen(229) when above 0, else 110 ms
// over the tick length, rounded, at least 1.
int wt_anim_ticks();
struct TicksDivmod {
  int32_t quot = 0;
  int32_t rem = 0;
};
TicksDivmod wt_anim_ticks_divmod(int32_t n);
// The NPC info overlay (npc_info_mode of the debug state).
void draw_npc_info_overlay(bool show_walls);
