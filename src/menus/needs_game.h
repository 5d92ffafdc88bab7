// What the menus and text boxes ask of the game flow, the party and the map
// world (src/game).
#pragma once
#include <cstdint>
#include <string>

// The party's money.
extern int32_t& party_money;
// The main loop's requests: quit the game; load save slot N - 1 (0 none).
extern bool& quit_game_request;
extern int32_t& load_game_request;
// The debug free-camera mode stops menu input.
extern int32_t& free_camera_mode;

// The hero is walking to a mouse target: stop and delete its marker slice.
void cancel_mouse_walk();
// Re-evaluate the automatic hero and item tags (NPC visibility is
// watch_npc_visibility_tags of gamedata/needs_game.h).
void eval_hero_tags();
void eval_item_tags();
// Adds count of item (-1 when all fitted, else 0; what fitted stays in) or
// removes up to count of it.
int getitem(int32_t item, int32_t count, int quietly);
void deplete_item(int32_t item, int32_t count);
// The party changes of a text box; refusals are reported by the owner.
void add_remove_hero_by_textbox(int32_t add_remove, int32_t swap, int32_t lock);
// The party goes through door n of the current map.
void usedoor(int32_t door);
// The NPC instance that opened a text box turns back as its definition asks.
void restore_sayer_direction(int32_t npc);
// Reloads the map as after a battle and marks the screen for the fade-in.
void after_battle_map_refresh();
// Keeps what the last battle returned in the game state.
void set_last_battle_result(bool won);
// Restores HP, MP and level MP of the active party: mode -2 as the game's
// inn option says (a free inn), 0 the living only, other values everyone.
void innrestore(int mode);
// The active-party slot of the rank-th present hero (-1 none).
int rank_to_party_slot(int rank);
// The portrait sprite and palette of the hero in party slot (false: none).
bool party_slot_portrait(int32_t slot, int32_t& portrait, int32_t& palette);
// The leader's walking speed in pixels per tick.
int32_t leader_walk_speed();

// The pending fade-in that a modal screen runs when it is due, and whether
// the player may leave.
// True while a fade-in queued by the game flow has not run yet.
extern bool fade_in_pending;
// Runs the queued fade-in when its delay is over.
void check_fade_in();
// Whether the player may leave the game from here.
bool exit_allowed();
// Counts play time (and takes the checkpoint shots); every interactive loop
// calls it once per frame.
void play_time_tick();
