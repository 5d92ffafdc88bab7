/*
 * Empties the global string table by clearing its buffer directly.
 */
#include "support/gamedata_state_hooks.h"

#include "gamedata/global_strings_state.h"

void clear_global_strings() { global_strings_state::global_strings_buffer.clear(); }
