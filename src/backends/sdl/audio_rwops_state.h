// The registry of guarded SDL streams, shared with the module's tests.
#pragma once
#include <SDL/SDL.h>

#include <vector>

namespace audio_rwops_state {

using CloseFn = int(SDLCALL*)(SDL_RWops*);
// Parallel arrays: each wrapped stream and its own close operation.
extern std::vector<SDL_RWops*> wrapped_streams;
extern std::vector<CloseFn> original_closes;

}  // namespace audio_rwops_state
