// The SDL back end's gamepads: joysticks 0..7 opened lazily on their first
// read and kept open until the joystick subsystem closes.
#include <cstring>
#include <string>

#include "backends/display_startup.h"
#include "backends/input_state.h"
#include "backends/sdl/gfx_sdl_input.h"
#include "backends/sdl/gfx_sdl_input_state.h"
#include "backends/sdl/gfx_sdl_internal.h"
#include "core/debuglog.h"
#include "core/shared_misc.h"
#include "core/strutil.h"

namespace sdl_joystick_state {

// Keeps one SDL handle and one info record per joystick number, both indexed by that number. A
// state read goes through io_sdl_open_joystick, which first drops handles SDL has closed and then
// opens the device if needed; the read then converts buttons, axes and hats to the system's
// numbers. The counter gives every successful open a new instance id, so a reopened joystick does
// not return under its earlier one.
SDL_Joystick* sdl_joystick[kMaxJoysticks] = {};
JoystickInfo sdl_joyinfo[kMaxJoysticks];
int32_t joy_id_counter = 0;
std::string joy_debug_text[kMaxJoysticks];

}  // namespace sdl_joystick_state

using namespace sdl_joystick_state;

namespace {

void log_joystick_state(int32_t n, const IOJoystickState& state) {
  const JoystickInfo& info = sdl_joyinfo[n];
  std::string bits;
  // Builds the mask with the highest button first: buttons 0 and 2 give "101", which a four-button
  // device logs as 0b0101.
  for (uint32_t v = static_cast<uint32_t>(state.buttons_down); v; v >>= 1) bits.insert(bits.begin(), v & 1 ? '1' : '0');
  if (bits.empty()) bits = "0";
  std::string line = strprintf("joy %d buttons: 0b%s", n,
                               lpad_string(bits, "0", info.num_buttons).c_str());
  for (int i = 0; i < info.num_axes; ++i) line += strprintf(" axis%d: %6d", i, state.axes[i]);
  for (int i = 0; i < info.num_hats; ++i) line += strprintf(" hat%d: 0x%x", i, state.hats[i]);
  for (int i = 0; i < info.num_balls; ++i) {
    int dx = 0, dy = 0;
    // SDL clears a ball's movement once it is read, so each line shows the motion since the
    // previous logged read.
    SDL_JoystickGetBall(sdl_joystick[n], i, &dx, &dy);
    line += strprintf(" ball%d: %d,%d", i, dx, dy);
  }
  if (line != joy_debug_text[n]) {
    joy_debug_text[n] = line;
    debugline(line);
  }
}

}  // namespace

int32_t sdl_axis_to_range(int32_t value) {
  // The negative side of SDL's range is one step longer, so both -32768 and -32767 give -1000.
  // Elsewhere the division drops the fraction: 16384 gives 500.
  if (value < -32766) return -1000;
  return value * 1000 / 32767;
}

int32_t sdl_hat_to_bits(int32_t hat) {
  return (hat & SDL_HAT_LEFT ? 1 : 0) | (hat & SDL_HAT_RIGHT ? 2 : 0) | (hat & SDL_HAT_UP ? 4 : 0) |
         (hat & SDL_HAT_DOWN ? 8 : 0);
}

void sdl_forget_closed_joysticks() {
  // SDL closes every handle when its joystick subsystem quits; asking it
  // about a handle is only safe while the subsystem runs.
  const bool running = SDL_WasInit(SDL_INIT_JOYSTICK) != 0;
  for (int n = 0; n < kMaxJoysticks; ++n) {
    if (!sdl_joystick[n]) continue;
    if (running && SDL_JoystickOpened(n)) continue;
    sdl_joystick[n] = nullptr;
    sdl_joyinfo[n].instance_id = -1;
  }
}

int32_t io_sdl_open_joystick(int32_t n) {
  if (n < 0 || n >= kMaxJoysticks) return 1;
  // Must come before the handle test below: a handle that SDL has already closed is still non-null
  // and would be reported as open.
  sdl_forget_closed_joysticks();
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) || n >= SDL_NumJoysticks()) return 1;
  if (sdl_joystick[n]) return 0;
  sdl_joystick[n] = SDL_JoystickOpen(n);
  if (!sdl_joystick[n]) {
    debug("Couldn't open joystick " + std::to_string(n) + ": " + SDL_GetError());
    return 1;
  }
  SDL_Joystick* joy = sdl_joystick[n];
  JoystickInfo& info = sdl_joyinfo[n];
  info = JoystickInfo{};
  info.version = 9;
  const char* name = SDL_JoystickName(n);
  std::strncpy(info.name, name ? name : "(NULL)", sizeof info.name - 1);
  info.num_buttons = SDL_JoystickNumButtons(joy);
  info.num_axes = SDL_JoystickNumAxes(joy);
  info.num_hats = SDL_JoystickNumHats(joy);
  info.num_balls = SDL_JoystickNumBalls(joy);
  info.instance_id = ++joy_id_counter;
  debugline(strprintf("Opened joystick %d %s (id %d) -- %d buttons %d axes %d hats %d balls", n,
                      info.name, info.instance_id, info.num_buttons, info.num_axes, info.num_hats,
                      info.num_balls));
  // The log above shows the device's own counts. From here on they bound the loops of the state
  // read: one bit per button in a 32-bit mask, at most 8 axes and 4 hats.
  if (info.num_buttons > 32) info.num_buttons = 32;
  if (info.num_axes > 8) info.num_axes = 8;
  if (info.num_hats > 4) info.num_hats = 4;
  return -1;
}

int32_t io_sdl_get_joystick_state(int32_t n, IOJoystickState* state) {
  int32_t r = io_sdl_open_joystick(n);
  if (r == 1) return 1;
  // Set before the focus test, so a caller that gets 3 still has the info record, but no fresh
  // input.
  state->info = &sdl_joyinfo[n];
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !(SDL_GetAppState() & SDL_APPINPUTFOCUS)) return 3;
  SDL_Joystick* joy = sdl_joystick[n];
  const JoystickInfo& info = sdl_joyinfo[n];
  // Pressed buttons are added to the mask the caller passed in, while axes and hats are
  // overwritten.
  for (int i = 0; i < info.num_buttons; ++i)
    if (SDL_JoystickGetButton(joy, i)) state->buttons_down |= 1 << i;
  for (int i = 0; i < info.num_axes; ++i) state->axes[i] = sdl_axis_to_range(SDL_JoystickGetAxis(joy, i));
  for (int i = 0; i < info.num_hats; ++i) state->hats[i] = sdl_hat_to_bits(SDL_JoystickGetHat(joy, i));
  if (debugging_io) log_joystick_state(n, *state);
  return r;
}
