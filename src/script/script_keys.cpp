#include "script/script_keys.h"

#include <cmath>

#include "backends/heldkeys.h"
#include "backends/input_queries.h"
#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/os.h"

namespace {

// The keypad key that stands for the same thing as key, or 0.
int32_t keypad_twin(int32_t key) {
  switch (key) {
    case 53: return 102;
    case 102: return 53;
    case 28: return 103;
    case 103: return 28;
    case 69: return 118;
    case 118: return 69;
    default: break;
  }
  if (key >= 71 && key <= 83 && key + 33 != 107 && key + 33 != 111) return key + 33;
  if (key >= 104 && key <= 116 && key != 107 && key != 111) return key - 33;
  return 0;
}

int32_t control_code_of(int32_t key) {
  switch (key) {
    case 72: return -2;
    case 80: return -3;
    case 75: return -4;
    case 77: return -5;
    case 28: return -6;
    case 1: return -7;
    default: return 0;
  }
}

// The mouse buttons that count as key: all for Any Key, the left one for
// Use, the right one for Menu and Cancel.
int32_t mouse_buttons_for(int32_t key) {
  switch (key) {
    case -1: return ~0;
    case -6: return 1;
    case -7:
    case -9: return 2;
    default: return 0;
  }
}

int32_t mouse_key_bits(int32_t key) {
  const int32_t buttons = mouse_buttons_for(key);
  const MouseInfo* mouse = buttons ? readmousestate() : nullptr;
  if (!mouse) return 0;
  int32_t v = 0;
  if (mouse->clicks & buttons) v |= 6;
  if (mouse->buttons & buttons) v |= 1;
  return v;
}

}  // namespace

bool mouse_buttons_are_keys() { return get_general_reld_bool("/mouse/click_keys"); }

void keep_virtual_gamepad_for_keys() {
  virtual_gamepad_state.show_countdown = int32_t(std::nearbyint(ideal_ticks_per_second() * 0.5));
}

int32_t script_keyval(int32_t key, int32_t player) {
  if (!bounds_check_arg(key, -9, 163, "scancode", "", 2)) return 0;
  auto bits = [player](int32_t code) { return player_keyval(code, player, nullptr, 0, 0, true, false); };
  int32_t v = bits(key);
  if (mouse_buttons_are_keys()) v |= mouse_key_bits(key);
  const int32_t twin = keypad_twin(key);
  if (twin && !preference_bit(24)) v |= bits(twin);
  // Keys with a twin other than the Home-to-Delete block and Enter do not
  // also read the control codes.
  const bool skips_codes = twin && !(key >= 71 && key <= 83) && key != 28;
  if (!skips_codes && !preference_bit(47)) {
    if (const int32_t code = control_code_of(key)) v |= bits(code);
  }
  return v;
}
