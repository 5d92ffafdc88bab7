// The queries the embedded codes read, and the game's own ones they start
// with, shared with the module's tests.
#pragma once
#include "core/textcodes.h"

namespace textcodes_state {

extern const TextCodeSources game_sources;
extern TextCodeSources sources;

}  // namespace textcodes_state
