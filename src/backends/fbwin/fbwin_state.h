// The window library's module state, shared with the module's tests: the
// overrides that stand in for the keyboard, pointer and joysticks under
// SDL's dummy video driver, the mode list override, the palette, title,
// full-screen state and pointer as the library holds them, and the pushes
// onto the event queue and the key buffer.
#pragma once
#include <SDL.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "backends/fbwin/fbwin.h"
#include "core/xypair.h"

namespace fbwin_input_state {

constexpr int kMaxJoysticks = 16;

extern std::array<bool, 128> test_down;
extern std::array<std::optional<FbwinKeyState>, 5> test_key_states;
extern bool mouse_overridden;
extern std::optional<FbwinMouse> test_mouse;
extern std::array<bool, kMaxJoysticks> joystick_overridden;
extern std::array<std::optional<FbwinJoystick>, kMaxJoysticks> test_joysticks;

// An event at the end of the queue, and a code at the end of the key
// buffer, the oldest dropped when full.
void push_event(const FbwinEvent& ev);
void push_key(int32_t code);

}  // namespace fbwin_input_state

namespace fbwin_screen_state {

extern std::array<SDL_Color, 256> palette;
extern std::optional<std::vector<XYPair>> test_modes;
extern bool fullscreen_open;
extern std::string title;
extern bool cursor_shown;
extern bool confined;
extern XYPair last_warp;   // where the pointer was last set

}  // namespace fbwin_screen_state
