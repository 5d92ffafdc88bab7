// The sound slots' module state, shared with the module's tests: the slots
// over the mixer's channels and the sound side's flags and volume.
#pragma once
#include "backends/sfx.h"

namespace sfx_sdl_state {

constexpr int kSlots = 16;
extern SoundSlot slots[kSlots];

struct SoundState {
  bool initialised = false;
  bool callback_registered = false;
  float global_volume = 1.0f;
  int last_evicted = 0;  // the next eviction search starts one after it
};
extern SoundState sound;

}  // namespace sfx_sdl_state
