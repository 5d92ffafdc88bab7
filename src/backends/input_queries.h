// Input queries of the back-end library that its own modules share, beyond
// what the lower libraries ask for (core/needs_backends.h).
#pragma once
#include <cstdint>

// The key bits of a code for one player (0 = players 1..4 together) with an
// explicit repeat wait and rate (0 = the defaults); `longest` collects the
// longest held time seen.
int player_keyval(int code, int player, int32_t* longest, int repeat_wait, int repeat_rate,
                  bool use_keyboard, bool real_keys);
// The longest time in ms that any key standing for the code has been held.
int key_held_ms(int code, int player, bool real_keys);

// The state that accelerated_keyrepeat keeps between calls. One pair serves
// every caller, so two accelerated fields read in one tick share the decay.
struct AcceleratedRepeatState {
  double last_call_ms = 0;   // clock time of the previous call
  int32_t hold_ms = 0;       // accelerated hold time, 0..5000
};
extern AcceleratedRepeatState accelerated_repeat_state;

// One accelerated_keyrepeat call with its inputs given: the clock now, the
// key's held time, its key bits now and its bits at the slow 350/180 ms
// repeat (used only when min_step is 0).
int accelerated_keyrepeat_step(AcceleratedRepeatState& state, double now_ms, int held_ms,
                               int max_step, int min_step, int key_bits, int slow_key_bits);

// The copy chord over a key-bits lookup (copy_keychord passes keyval).
bool copy_keychord_with(int (*key_bits)(int code));
