// Waiting for a key press (error screens, notifications).
//
// The per-tick input snapshot (setkeys, key bindings, repeat, gamepads, the
// mouse state) does not exist yet, so this wait reads the keyboard straight
// from the back end's io_keybits slot and turns its bits into key bits: held
// stays bit 0, "went down since the last read" becomes a new press (bits 1
// and 2). Gamepads and mouse buttons cannot end the wait until the snapshot
// exists; the screenshot key is not checked either.
#include <cstdint>

#include "backends/presentation.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "gfx/gfxio.h"

namespace {

constexpr int kResizedCode = 200;

int32_t key_bits[128] = {};

// The keyboard part of the input update.
void read_keys() {
  int32_t raw[128] = {};
  GFX_ENTER(io_keybits(raw));
  for (int i = 0; i < 128; ++i) {
    int32_t bits = raw[i] & 1;
    if (raw[i] & 2) bits |= 6;   // a press, and a new one
    key_bits[i] = bits;
  }
}

// Alt and the lock keys never end a wait.
bool ignored_scancode(int code) {
  return code == 56 || code == 58 || code == 69 || code == 70 || code == 98 || code == 99;
}

int keyboard_key_reaching(int threshold) {
  for (int code = 0; code < 128; ++code) {
    if (ignored_scancode(code)) continue;
    if (key_bits[code] >= threshold) return code;
  }
  return 0;
}

}  // namespace

int wait_for_any_key(bool stop_on_resize, int threshold, bool update_again) {
  const int32_t saved_speed_control = use_speed_control;
  use_speed_control = -1;
  const XYPair start_size = get_resolution();
  if (last_vispage >= 0) present_page_again(last_vispage);

  int result = 0;
  for (;;) {
    setwait(55, 200);
    GFX_ENTER(io_pollkeyevents());
    read_keys();
    // Gamepads and the mouse are to join after the first five passes (so a
    // button held from before the wait does not end it at once) when the
    // input snapshot can report them.
    result = keyboard_key_reaching(threshold);
    if (result != 0) {
      if (update_again) read_keys();
      break;
    }
    if (stop_on_resize && get_resolution() != start_size) {
      result = kResizedCode;
      break;
    }
    // A close request would otherwise leave the wait running with nobody
    // to press a key; the caller sees 0 and checks getquitflag.
    if (getquitflag()) break;
    if (dowait()) present_page_again(last_vispage >= 0 ? last_vispage : vpage);
  }
  use_speed_control = saved_speed_control;
  return result;
}
