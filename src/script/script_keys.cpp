#include "script/script_keys.h"

#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_backends.h"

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

}  // namespace

int32_t script_keyval(int32_t key, int32_t) {
  if (!bounds_check_arg(key, -9, 163, "scancode", "", 2)) return 0;
  int32_t v = keyval(key);
  const int32_t twin = keypad_twin(key);
  if (twin && !preference_bit(24)) v |= keyval(twin);
  // Keys with a twin other than the Home-to-Delete block and Enter do not
  // also read the control codes.
  const bool skips_codes = twin && !(key >= 71 && key <= 83) && key != 28;
  if (!skips_codes && !preference_bit(47)) {
    if (const int32_t code = control_code_of(key)) v |= keyval(code);
  }
  return v;
}
