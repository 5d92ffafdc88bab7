// The two input snapshots, the key arrays' own operations and the small
// lookups of the snapshot (held times, gamepad indexes, axes).
#include "backends/input_state.h"

#include <cstdlib>

#include "backends/input_update.h"
#include "core/errors.h"

InputState real_input;
InputState replay_input;
int32_t gamepad_layout = -2;

// The full size is set up front because update_keybits hands keys.data() to the back end and
// indexes scancodes without a bounds check.
KeyboardState::KeyboardState() {
  keys.assign(kKeyboardKeys, 0);
  key_down_ms.assign(kKeyboardKeys, 0);
}

bool KeyboardState::is_arrow_key(int index) const {
  return index == scUp || index == scLeft || index == scRight || index == scDown;
}

JoystickState::JoystickState() {
  keys.assign(kJoystickKeys, 0);
  key_down_ms.assign(kJoystickKeys, 0);
}

bool JoystickState::is_arrow_key(int index) const { return index >= 17 && index <= 24; }

// The answer can change whenever a replay starts, pauses or stops, so fetch it anew rather than
// keep the reference.
InputState& active_input_state() { return replay_running() ? replay_input : real_input; }

// Call it once per update, after the bits are final; a second call would count the same
// milliseconds twice. With 16 ms ticks a new press reads 16, the next tick 32, and a release 0.
void update_key_down_ms(KeyArray& keys, const InputState& state) {
  keys.arrow_key_down_ms = 0;
  const size_t count = keys.keys.size() < keys.key_down_ms.size() ? keys.keys.size()
                                                                    : keys.key_down_ms.size();
  for (size_t i = 0; i < count; ++i) {
    const int32_t word = keys.keys[i];
    // A new press restarts the count even if the key was held last tick, as when it is let go and
    // pressed again between two reads.
    if ((word & kKeyHeld) == 0 || (word & kKeyNewPress)) keys.key_down_ms[i] = 0;
    if (word & kKeyHeld) keys.key_down_ms[i] += state.elapsed_ms;
    if (keys.is_arrow_key(int(i)) && keys.key_down_ms[i] > keys.arrow_key_down_ms)
      keys.arrow_key_down_ms = keys.key_down_ms[i];
  }
}

int keybd_to_joy_scancode(int code) {
  // 128 gives 1 and 163 gives 36. Index 0 is left for failure, as update_keybits assigns it no
  // button or direction.
  if (code >= 128 && code <= joyLastCode) return code - 127;
  debug_at_level(7, "KEYBD_TO_JOY_SCANCODE: Bad scancode " + std::to_string(code));
  return 0;
}

int joystick_axis(int axis, int joystick) {
  if (axis < 0 || axis > 7 || joystick < 0 || joystick > 4) return 0;
  // The recursion is one level deep, since it passes only 1 to 4. Signs survive: -700 beats 600
  // and is returned as -700.
  if (joystick == 0) {
    int best = 0;
    for (int j = 1; j <= 4; ++j) {
      const int value = joystick_axis(axis, j);
      // Strictly larger: on a tie the lower joystick keeps it.
      if (std::abs(value) > std::abs(best)) best = value;
    }
    return best;
  }
  const IOJoystickState& st = active_input_state().joys[joystick - 1].state;
  // Without an info record the axis count is unknown, and the stored value is returned as it is.
  if (st.info && st.info->num_axes <= axis) return 0;
  return st.axes[axis];
}

JoystickInfo* joystick_info(int joystick) {
  if (joystick > 4) return nullptr;
  if (joystick < 1) joystick = 1;
  return active_input_state().joys[joystick - 1].state.info;
}

void reset_joystick_states() {
  for (InputState* st : {&real_input, &replay_input}) {
    for (JoystickState& js : st->joys) {
      js.keys.assign(kJoystickKeys, 0);
      js.key_down_ms.assign(kJoystickKeys, 0);
      js.arrow_key_down_ms = 0;
      // This also drops the info pointer; axis_threshold and the bindings stay.
      js.state = IOJoystickState{};
    }
  }
}
