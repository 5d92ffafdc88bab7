// The window library's module state, shared with the module's tests: the
// overrides that stand in for the keyboard, pointer and joysticks under
// SDL's dummy video driver, the mode list override, and the palette as the
// library holds it.
#pragma once
#include <SDL.h>

#include <array>
#include <optional>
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

}  // namespace fbwin_input_state

namespace fbwin_screen_state {

extern std::array<SDL_Color, 256> palette;
extern std::optional<std::vector<XYPair>> test_modes;

}  // namespace fbwin_screen_state
