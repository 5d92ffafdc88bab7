// The framebuffer back end's input state, shared with the module's tests:
// the key words the event pass gathers, the typed text, the pointer, its
// confinement and the joysticks seen.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "backends/input_state.h"
#include "core/xypair.h"

namespace gfx_fb_input_state {

constexpr int kJoysticks = 16;

extern int32_t fb_eventkeys[128];
extern std::string fb_inputtext;
extern std::mutex inputtext_mutex;   // guards fb_inputtext
extern int32_t enter_was_down;
extern XYPair fb_mouse_pos;
extern int32_t fb_mouse_wheel;
extern int32_t fb_mouse_buttons;
extern int32_t mouse_visibility;
extern int32_t fb_mouse_clipped;
extern int32_t clip_bounds[4];
extern int32_t fb_joy_seen[kJoysticks];
extern int32_t joy_id_counter;
extern JoystickInfo fb_joyinfo[kJoysticks];

}  // namespace gfx_fb_input_state
