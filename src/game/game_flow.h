// The road of an opened game: the title loop, new game, the main loop and
// the decision after it, and the resets and quitting that close the game.
#pragma once
#include <cstdint>
#include <string>

// The decimal text of a number drawn once per opened game.
extern std::string game_instance_token;

// True from the opening of a game until it is closed.
extern bool game_opened;
// Plays the opened game from its title until it is quit (quit_game follows).
void play_opened_game();
// One pass of the title loop: false when the player left the game from the
// title or the load menu; otherwise a new game or a slot was started.
bool title_pass();
// Runs the main loop's ticks until one of them asks to leave.
void main_loop();
// One tick of the main loop; false when the loop is to end.
bool main_loop_tick();
// After the main loop: true to run the title loop again, false to quit.
bool after_main_loop();
// The new game of a title pass: the starting hero, box, script and map.
void start_new_game();
// What every entry into the main loop starts with.
void enter_main_loop();

// Per-game start values (opening and the end of every reset).
void reset_game_state();
// Wipes the game in progress before a new game or load, and after the
// main loop.
void resetgame();
// Closes the opened game after its last reset; ends the program unless
// another game will be chosen.
void quit_game();
// Deletes tmpdir with everything in it and makes it again, private to this
// run and holding its keep-alive lock; fatal when it cannot be made.
void recreate_run_tmpdir();
void reset_vehicle_state();
void discard_textbox();
void clean_inventory();

// Counts play time; writes a checkpoint screenshot when the command line
// asked for one every N ticks. Every interactive loop calls it.
void play_time_tick();
// The hero's least form of party joining: hero definition `hero` into party
// slot `slot`.
void addhero(int32_t hero, int32_t slot, int32_t level, int32_t may_rename, int32_t loading);
// Moves the party by its pending steps; force fires the starting tile's
// events without a step.
void hero_step(int32_t force);
// True when nothing stops the player's own actions this tick.
bool player_can_act();
// True while a box, a fade-in, the free camera, the player suspend bit or a
// vehicle phase keeps the player from acting.
bool player_is_busy();
