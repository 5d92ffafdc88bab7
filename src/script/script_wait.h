// Scripts waiting inside a command until the world has moved on.
#pragma once
#include <cstdint>

void script_start_waiting(int32_t waitarg, int32_t waitarg2 = 0);
void script_stop_waiting(int32_t result = 0);
// The current script is waiting in `waitforkey`: the on-key script then
// leaves the key to it.
bool current_script_waits_for_key();
// Ends the current script's wait when it is over.
void check_script_wait();
// Party walker rank (0..3) has a pending step or a path to follow.
bool hero_walker_busy(int32_t rank);
