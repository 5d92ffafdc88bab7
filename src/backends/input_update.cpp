// The per-tick input update: what the back end gathered since the previous
// tick becomes the key bits of real_input; then replay, global keys,
// recording, mouse and the editor link get their turn, in that order.
#include "backends/input_update.h"

#include <cmath>
#include <numbers>
#include <string>

#include "backends/display_startup.h"
#include "backends/input_state.h"
#include "backends/pacing.h"
#include "backends/presentation.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"

int32_t textinput_enabled = 0;
double last_setkeys_time = 0;
int32_t in_live_reload_check = 0;

namespace {

int rounded_ms(double seconds) { return int(std::lround(seconds * 1000.0)); }

// Marks (bit 3) the directions a stick points in. The sectors are 120
// degrees wide, so a diagonal marks both of its neighbours.
void stick_to_arrow_keys(KeyArray& js, int x, int y, int up, int down, int left, int right,
                         int threshold) {
  const double r = std::sqrt(double(x) * x + double(y) * y);
  if (r < threshold) return;
  const double a = std::atan2(-double(y), double(x)) * 6.0 / std::numbers::pi;
  if (a > 1 && a < 5) js.keys[up] |= kKeyPolled;
  if (a > -5 && a < -1) js.keys[down] |= kKeyPolled;
  if (a > -2 && a < 2) js.keys[right] |= kKeyPolled;
  if (a > 4 || a < -4) js.keys[left] |= kKeyPolled;
}

}  // namespace

void KeyboardState::update_keybits() {
  WindowState* ws = gfx_getwindowstate ? gfx_getwindowstate() : nullptr;
  // On re-entry the read is skipped and last tick's words are worked again.
  GFX_ENTER(io_keybits(keys.data()));

  std::vector<int32_t>& k = keys;
  const int32_t either_shift = k[scLeftShift] | k[scRightShift];
  if ((k[scShift] & 3) != (either_shift & 3)) k[scShift] = either_shift;
  k[scAnyEnter] = k[scEnter] | k[scNumpadEnter];
  k[scWin] = k[scLeftWin] | k[scRightWin];
  k[scAlt] = k[scUnfilteredAlt];

  // An Alt pressed in this very tick counts too: a quick chord can bring
  // Alt's press and Enter's in one read, and even be let go within it.
  if ((k[scAlt] & (kKeyHeld | kKeyPressed)) || delayed_alt_keydown) {
    // Alt+Enter is the full-screen chord, never an Enter press, and its Alt
    // is a modifier, never a press of its own (Menu or Cancel).
    if (k[scEnter] & (kKeyPressed | kKeyNewPress)) {
      k[scEnter] &= kKeyHeld;
      k[scAlt] &= ~kKeyPressed;
      delayed_alt_keydown = 0;
    }
    k[scCtrl] &= kKeyHeld;
    k[scLeftCtrl] &= kKeyHeld;
    k[scRightCtrl] &= kKeyHeld;
  }

  for (int a = 0; a < kKeyboardKeys; ++a) {
    k[a] &= kKeyHeld | kKeyPressed;
    if (a != scAlt) {
      if (k[a] & kKeyPressed) k[a] |= kKeyNewPress;
      continue;
    }
    // An Alt press is held back until Alt is released, so that Alt used as
    // a modifier (Alt+Enter, Alt+Tab) never reads as Menu or Cancel.
    if (k[a] & kKeyPressed) {
      if (!delayed_alt_keydown) k[a] &= ~kKeyPressed;
      delayed_alt_keydown = -1;
    }
    if (ws && ws->structsize >= 1 && ws->focused == 0) {
      delayed_alt_keydown = 0;   // focus lost (Alt+Tab): drop the held-back press
    } else if (!(k[a] & kKeyHeld) && delayed_alt_keydown) {
      k[a] |= kKeyPressed | kKeyNewPress;
      delayed_alt_keydown = 0;
    }
  }
}

void JoystickState::update_keybits(int joynum) {
  state = IOJoystickState{};
  state.version = 6;
  const double t0 = pacing_now();
  {
    GfxEnter guard;
    if (guard) {
      if (io_get_joystick_state) {
        io_get_joystick_state(joynum, &state);
      } else if (io_readjoysane) {
        int32_t x = 0, y = 0;
        if (io_readjoysane(joynum, &state.buttons_down, &x, &y)) {
          state.axes[0] = x * 1000 / 100;   // -100..100 to -1000..1000, exact
          state.axes[1] = y * 1000 / 100;
        }
      }
    }
  }
  const double took = pacing_now() - t0;
  if (took > 0.01)
    debugline("JOYSTICKSTATE.UPDATE_KEYBITS(" + std::to_string(joynum) + ") took " +
              std::to_string(rounded_ms(took)) + "ms");

  for (int32_t& w : keys) w &= kKeyHeld;
  if (!preference_bit(53))
    stick_to_arrow_keys(*this, state.axes[0], state.axes[1], 19, 20, 17, 18, axis_threshold);
  stick_to_arrow_keys(*this, state.axes[2], state.axes[3], 23, 24, 21, 22, axis_threshold);
  if (state.info && state.info->controller) {
    if (state.axes[4] > axis_threshold) keys[12] |= kKeyPolled;
    if (state.axes[5] > axis_threshold) keys[13] |= kKeyPolled;
  } else {
    const int32_t hat = state.hats[0];
    if (hat & 1) keys[17] |= kKeyPolled;
    if (hat & 2) keys[18] |= kKeyPolled;
    if (hat & 4) keys[19] |= kKeyPolled;
    if (hat & 8) keys[20] |= kKeyPolled;
  }
  for (int n = 0; n < 32; ++n)
    if (uint32_t(state.buttons_down) & (1u << n)) keys[n + 1] |= kKeyPolled;

  for (int32_t& w : keys) {
    if ((w & kKeyPolled) && !(w & kKeyHeld))
      w = kKeyHeld | kKeyPressed;
    else
      w = (w & kKeyPressed) | ((w & kKeyPolled) ? kKeyHeld : 0);
    if (w & kKeyPressed) w |= kKeyNewPress;
  }
  // A press shorter than a frame still counts.
  for (int n = 0; n < 32; ++n)
    if (uint32_t(state.buttons_new) & (1u << n)) keys[n + 1] |= kKeyPressed | kKeyNewPress;
}

void setkeys(bool enable_textinput) {
  const double t0 = pacing_now();

  if (!replay_running() && !native_text_input_disabled) {
    const int32_t wanted = enable_textinput ? -1 : 0;
    if (wanted != textinput_enabled) {
      textinput_enabled = wanted;
      if (io_enable_textinput) io_enable_textinput(wanted);
    }
  }

  const int elapsed = rounded_ms(pacing_now() - last_setkeys_time);
  real_input.elapsed_ms = elapsed < 0 ? 0 : (elapsed > 255 ? 255 : elapsed);
  last_setkeys_time = pacing_now();

  for (int j = 0; j < 4; ++j) {
    if (!joysticks_disabled) real_input.joys[j].update_keybits(j);
    update_key_down_ms(real_input.joys[j], real_input);
  }
  real_input.kb.update_keybits();
  update_key_down_ms(real_input.kb, real_input);
  real_input.kb.inputtext = update_inputtext();

  const bool replaying = replay_running();
  if (replaying) {
    replay_input_tick();
    update_key_down_ms(replay_input.kb, replay_input);
    for (JoystickState& js : replay_input.joys) update_key_down_ms(js, replay_input);
  }

  const double took = pacing_now() - t0;
  if (logslow && took > 0.005)
    debugline("SETKEYS(" + std::to_string(replaying ? -1 : 0) + ") took " +
              std::to_string(rounded_ms(took)) + "ms");

  check_global_keys();
  if (recording_running()) record_input_tick();
  UPDATE_MOUSE_STATE();

  // A setkeys run from inside a lump reload must not start a second reload.
  if (!in_live_reload_check) {
    in_live_reload_check = -1;
    live_reload_check();
    in_live_reload_check = 0;
  }
}

void copy_keyboard_fields(const KeyboardState& from, KeyboardState& to) {
  to.keys = from.keys;
  to.key_down_ms = from.key_down_ms;
  to.arrow_key_down_ms = from.arrow_key_down_ms;
  to.delayed_alt_keydown = from.delayed_alt_keydown;
  to.inputtext = from.inputtext;
}

// Without an open recording there is nothing to pause: flags without a file
// would block replays, and resuming would put a stale keyboard back.
void suspend_input_recording() {
  if (!recording_open()) return;
  set_input_recording_flags(false, true);
  copy_keyboard_fields(real_input.kb, input_recorder_keyboard());
}

void resume_input_recording() {
  if (!recording_open()) return;
  set_input_recording_flags(true, false);
  copy_keyboard_fields(input_recorder_keyboard(), real_input.kb);
}
