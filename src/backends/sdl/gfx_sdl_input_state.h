// The SDL back end's input state, shared with the module's tests: the
// pointer and its confinement (gfx_sdl_events.cpp), the typed text and lock
// keys (gfx_sdl_keys.cpp), and the joysticks opened (gfx_sdl_joystick.cpp).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "backends/input_state.h"
#include "core/xypair.h"

namespace sdl_events_state {

extern XYPair mouse_pos;
extern XYPair last_real_pos;
extern bool mouse_clipped;
extern int32_t clip_bounds[4];
extern int32_t mouse_clicks;
extern int32_t mouse_wheel;

}  // namespace sdl_events_state

namespace sdl_keys_state {

extern std::u16string sdl_inputtext;
extern bool scroll_lock_on;
extern bool scroll_lock_down;

}  // namespace sdl_keys_state

namespace sdl_joystick_state {

constexpr int kMaxJoysticks = 8;

extern SDL_Joystick* sdl_joystick[kMaxJoysticks];
extern JoystickInfo sdl_joyinfo[kMaxJoysticks];
extern int32_t joy_id_counter;
extern std::string joy_debug_text[kMaxJoysticks];

}  // namespace sdl_joystick_state
