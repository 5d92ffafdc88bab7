// Key queries: the bits of a key code now, for all players or one, with the
// engine's auto-repeat applied; the control-key tests; "which key is
// pressed"; clearing presses; and waiting for keys.
//
// keyval, sluggish_keyval, accelerated_keyrepeat, copy_keychord,
// wait_for_any_key and wait_for_all_keys_released are declared in
// core/needs_backends.h; player_keyval and key_held_ms in
// backends/input_queries.h. Results are key bits (backends/input_state.h):
// above 1 means pressed or repeating this tick, bit 2 a fresh press.
//
// A repeat wait or rate of 0 stands for the instance's defaults (500, 55).
// "real keys" asks for real_input even while a replay runs.
#pragma once
#include <cstdint>

#include "backends/input_queries.h"

struct InputState;

// Players 1..4 ORed with the keyboard, explicit repeat and instance choice.
// The second and sixth arguments are not used.
int all_players_keyval(int code, int unused_player, int32_t* longest_held, int repeat_wait,
                       int repeat_rate, bool unused_use_keyboard, bool real_keys);
// 0 when keyval(code) is 0, else accelerated_keyrepeat.
int accelerated_keyval(int code, int max_step, int min_step);

// The auto-repeat rule on one key word held for held_ms, with the tick's
// elapsed_ms: bit 1 is added in the ticks that cross the repeat wait and
// each further multiple of the rate. Wait and rate must already be resolved.
int32_t key_with_repeat(int32_t word, int32_t held_ms, int32_t repeat_wait, int32_t repeat_rate,
                        int32_t elapsed_ms);

// ---- Control-key tests -----------------------------------------------------------------
// With preference bit 58 only fresh presses count (no auto-repeat); bit 59
// gives battles their auto-repeat back.

bool game_use_key();
bool game_menu_key();
bool game_cancel_key();
bool game_battle_use_key();
// Use, Any Enter (120) or Space (57) pressed this tick.
bool enter_space_or_use();

// ---- Any key ------------------------------------------------------------------------------

// The first code whose bits reach the threshold: keyboard scancodes (never
// the Alt keys 56, 98, 99 or the lock keys 58, 69, 70), then with gamepads
// the codes 128..163, then with mouse the released buttons (with threshold 1
// also the held ones) as 180 + button. 0 when none.
int any_key_scancode(bool gamepads, bool mouse, int threshold);

// Every keyboard and gamepad word of the active instance keeps only its held
// bit and restarts its held time; the mouse loses the clicks, releases and
// drags of its left, right and middle buttons.
void clear_key_presses();
// Every key and gamepad button of the active instance held now reads as up
// until it is released or pressed anew, so that a key held across the end
// of a screen (a battle) does not act, or repeat, on the next one.
void absorb_held_keys();
