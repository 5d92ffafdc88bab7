// Key queries over the input snapshot: the repeat rule of the key arrays,
// control codes through the key bindings, and the tests built on them.
#include "backends/keyqueries.h"

#include <algorithm>
#include <string>

#include "backends/display_startup.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_backends.h"

namespace {

// The numpad key that stands in for a navigation key, or 0.
int numpad_twin(int code) {
  switch (code) {
    case scUp: return 105;
    case scLeft: return 108;
    case scRight: return 110;
    case scDown: return 113;
    case scHome: return 104;
    case scEnd: return 112;
    case scPageUp: return 106;
    case scPageDown: return 114;
    case scInsert: return 115;
    case scDelete: return 116;
    default: return 0;
  }
}

// The words of these keys stay nonzero while the lock is on, so searches for any pressed key must
// skip them or a lit Num Lock would count as a held key.
bool is_lock_key(int code) {
  return code == scCapsLock || code == scNumLock || code == scScrollLock;
}

// Callers hand the same pointer through several keys and players, so it ends up with the largest
// hold among them. It has to start at 0, and null means the caller doesn't want it.
void note_longest(int32_t* longest, int32_t held) {
  if (longest && held > *longest) *longest = held;
}

// A key word of an array with the repeat rule applied; a direction key
// repeats on the longest hold among the array's direction keys, so turning
// from one arrow to another keeps the pace.
int array_keyval(KeyArray& array, int index, int wait, int rate, const InputState& state,
                 int32_t* longest) {
  if (index < 0 || index >= static_cast<int>(array.keys.size())) return 0;
  // A key marked by absorb_held_keys reads as 0 while it stays down. A release or a new press lets
  // the query through and removes the mark, after which the key behaves normally.
  if (size_t(index) < array.held_over.size() && array.held_over[size_t(index)]) {
    const int32_t word = array.keys[size_t(index)];
    if ((word & kKeyHeld) && !(word & kKeyNewPress)) return 0;
    array.held_over[size_t(index)] = 0;
  }
  const int32_t own_held = array.key_down_ms[index];
  // The key's own hold is noted, even for a direction key whose repeat uses the shared hold time.
  note_longest(longest, own_held);
  const int32_t held = array.is_arrow_key(index) ? array.arrow_key_down_ms : own_held;
  // Zero for wait or rate selects the instance's own setting, so a caller can't use 0 to mean "no
  // delay".
  return key_with_repeat(array.keys[index], held, wait ? wait : state.repeat_wait,
                         rate ? rate : state.repeat_rate, state.elapsed_ms);
}

// Queries follow the replay while one runs, unless the caller insists on the real keys.
InputState& instance_for(bool real_keys) {
  return (!real_keys && replay_running()) ? replay_input : real_input;
}

// Negative codes down to -9 are controls resolved through the bindings; the rest are keyboard or
// gamepad scan codes.
bool valid_code(int code) { return code >= -9 && code <= joyLastCode; }

void report_bad_code(int code) {
  debug_at_level(errShowBug, "PLAYER_KEYVAL: bad scancode " + std::to_string(code));
}

// One player 1..4 of one instance (the checks are done).
int one_player_keyval(InputState& state, int code, int player, int32_t* longest, int wait,
                      int rate, bool use_keyboard) {
  // The order of the tests matters: controls and gamepad codes are dealt with before use_keyboard,
  // so switching the keyboard off hides plain keys only. The player indexes arrays as player - 1,
  // so 0 must already have been expanded.
  if (code < 0) return state.controlkey(player, code, wait, rate, longest, use_keyboard);
  if (code >= joyA)
    return state.joys[player - 1].keyval(keybd_to_joy_scancode(code), wait, rate, &state,
                                         longest);
  if (!use_keyboard) return 0;
  if (player != 1) {
    // Players 2..4 see a keyboard key only when one of their bindings names it.
    const auto& binds = state.keybinds[player - 1];
    const bool named = std::any_of(binds.begin(), binds.end(), [code](const Keybind& b) {
      return b.scancode == code || b.control == code;
    });
    if (!named) return 0;
  }
  return state.kb.keyval(code, wait, rate, &state, longest);
}

bool control_key_test(int code) {
  const int bits = keyval(code);
  // With preference 58 off, repeats count as well as presses; with it on, only a new press does,
  // so holding the key triggers the control once.
  if (!preference_bit(58)) return bits > 1;
  return (bits & kKeyNewPress) != 0;
}

}  // namespace

int32_t key_with_repeat(int32_t word, int32_t held_ms, int32_t repeat_wait, int32_t repeat_rate,
                        int32_t elapsed_ms) {
  // The rate test also protects the divisions below from a zero divisor.
  if (!(word & kKeyHeld) || held_ms < repeat_wait || repeat_rate <= 0) return word;
  // Truncation toward zero is meant: with long ticks it can bring the first
  // repeat forward to the tick in which the hold reaches the wait.
  const int32_t since = held_ms - repeat_wait;
  // A repeat fires when the time past the wait crosses a multiple of the rate during this tick.
  // With wait 500, rate 50 and a 16 ms tick, a hold of 550 gives 50 / 50 = 1 against 34 / 50 = 0
  // and fires; a hold of 534 gives 0 against 0 and doesn't. With a 55 ms tick, a hold of exactly
  // 500 gives 0 against -55 / 50 = -1 and fires at once.
  if (since / repeat_rate > (since - elapsed_ms) / repeat_rate) word |= kKeyPressed;
  return word;
}

// ---- The key arrays ---------------------------------------------------------------------

int KeyboardState::keyval(int index, int repeat_wait, int repeat_rate, InputState* state,
                          int32_t* longest_held) {
  if (index < 0 || index >= kKeyboardKeys || !state) return 0;
  if (is_lock_key(index)) {
    // Lock keys carry their on/off state and never repeat.
    note_longest(longest_held, key_down_ms[index]);
    return keys[index];
  }
  int result = array_keyval(*this, index, repeat_wait, repeat_rate, *state, longest_held);
  const int twin = numpad_twin(index);
  // With Num Lock off (or on with Shift held) the numpad arrows act as the
  // navigation keys.
  if (twin && numpad_remap && (keys[scNumLock] & 1) == (keys[scShift] & 1))
    result |= array_keyval(*this, twin, repeat_wait, repeat_rate, *state, longest_held);
  return result;
}

int KeyboardState::anykey(int player, InputState* state, int32_t* longest_held) {
  if (player < 1 || player > 4 || !state) return 0;
  int result = 0;
  // Players 2 to 4 own just the keyboard keys in their bindings; the words are merged with OR, so
  // one pressed key is enough.
  if (player != 1) {
    for (const Keybind& b : state->keybinds[player - 1])
      if (b.scancode >= 0 && b.scancode < kKeyboardKeys)
        result |= keyval(b.scancode, 0, 0, state, longest_held);
    return result;
  }
  // Player 1 has every key that no other player has claimed.
  bool claimed[kKeyboardKeys] = {};
  for (int other = 2; other <= 4; ++other) {
    for (const Keybind& b : state->keybinds[other - 1]) {
      // One binding out of range is reported and makes the whole query return 0. Gamepad codes are
      // in range but claim no keyboard key.
      if (b.scancode < 0 || b.scancode > joyLastCode) {
        debug_at_level(errShowBug, "KEYBOARDSTATE.ANYKEY: Bad Keybind.scancode");
        return 0;
      }
      if (b.scancode < kKeyboardKeys) claimed[b.scancode] = true;
    }
  }
  for (int code = 0; code < kKeyboardKeys; ++code)
    if (!claimed[code] && !is_lock_key(code)) result |= keyval(code, 0, 0, state, longest_held);
  return result;
}

int JoystickState::keyval(int index, int repeat_wait, int repeat_rate, InputState* state,
                          int32_t* longest_held) {
  if (!state) return 0;
  return array_keyval(*this, index, repeat_wait, repeat_rate, *state, longest_held);
}

int JoystickState::anykey(int player, InputState* state, int32_t* longest_held) {
  if (player < 1 || player > 4 || !state) return 0;
  int result = 0;
  // Gamepad scan codes lie 127 above the index into the pad's key array, hence the subtraction;
  // keyboard bindings are skipped here.
  for (const Keybind& b : state->keybinds[player - 1])
    if (b.scancode >= joyA && b.scancode <= joyLastCode)
      result |= keyval(b.scancode - 127, 0, 0, state, longest_held);
  return result;
}

int InputState::controlkey(int player, int code, int repeat_wait, int repeat_rate,
                           int32_t* longest_held, bool use_keyboard) {
  if (player < 1 || player > 4) return 0;
  if (code == ccAny) {
    const int keyboard = use_keyboard ? kb.anykey(player, this, longest_held) : 0;
    return keyboard | joys[player - 1].anykey(player, this, longest_held);
  }
  int result = 0;
  // All bindings of the control are merged: if Ctrl is held and Enter is newly pressed, Use
  // carries both the held bit and the press bits.
  for (const Keybind& b : keybinds[player - 1]) {
    if (b.control != code || b.disabled != 0) continue;
    // This comes after the filter on the control, so an emptied binding {0, 0, 0} is passed over
    // when a negative control code is looked up, and isn't reported as bad.
    if (b.scancode < 1 || b.scancode > joyLastCode) {
      debug_at_level(errShowBug,
                     "INPUTSTATE.CONTROLKEY: Bad Keybind.scancode " + std::to_string(b.scancode));
      return 0;
    }
    if (b.scancode >= joyA)
      result |= joys[player - 1].keyval(b.scancode - 127, repeat_wait, repeat_rate, this,
                                        longest_held);
    else if (use_keyboard)
      result |= kb.keyval(b.scancode, repeat_wait, repeat_rate, this, longest_held);
  }
  return result;
}

// ---- Queries ------------------------------------------------------------------------------

int player_keyval(int code, int player, int32_t* longest_held, int repeat_wait, int repeat_rate,
                  bool use_keyboard, bool real_keys) {
  // A negative player is reported as a bug, while a number above 4 quietly reads as no key.
  if (player < 0) {
    debug_at_level(errShowBug, "PLAYER_KEYVAL: Invalid player " + std::to_string(player));
    return 0;
  }
  if (player > 4) return 0;
  if (!valid_code(code)) {
    report_bad_code(code);
    return 0;
  }
  int32_t unused_longest = 0;
  int32_t* longest = longest_held ? longest_held : &unused_longest;
  InputState& state = instance_for(real_keys);
  if (player != 0)
    return one_player_keyval(state, code, player, longest, repeat_wait, repeat_rate,
                             use_keyboard);
  // Player 0 stands for everybody. A key that several players can see is merged by OR, so it isn't
  // counted twice, and the longest hold spans all four.
  int result = 0;
  for (int p = 1; p <= 4; ++p)
    result |= one_player_keyval(state, code, p, longest, repeat_wait, repeat_rate, use_keyboard);
  return result;
}

int keyval(int code) {
  if (!valid_code(code)) {
    report_bad_code(code);
    return 0;
  }
  return player_keyval(code, 0, nullptr, 0, 0, true, false);
}

int all_players_keyval(int code, int, int32_t* longest_held, int repeat_wait, int repeat_rate,
                       bool, bool real_keys) {
  // Player 0 and the keyboard are used whatever the caller passed for the two unnamed arguments.
  return player_keyval(code, 0, longest_held, repeat_wait, repeat_rate, true, real_keys);
}

int key_held_ms(int code, int player, bool real_keys) {
  int32_t longest = 0;
  // Only the hold time is wanted, so the returned word is dropped. A control code gives the
  // longest hold among its bindings, and a key still masked by absorb_held_keys gives 0.
  player_keyval(code, player, &longest, 0, 0, true, real_keys);
  return longest;
}

bool sluggish_keyval(int code, int rate) {
  // The rate serves as the wait too: with 200 and short ticks, a held key reports its press, then
  // repeats at 400 ms, 600 ms and so on.
  return player_keyval(code, 0, nullptr, rate, rate, true, false) > 1;
}

int accelerated_keyval(int code, int max_step, int min_step) {
  if (keyval(code) == 0) return 0;
  return accelerated_keyrepeat(code, max_step, min_step);
}

bool game_use_key() { return control_key_test(ccUse); }
bool game_menu_key() { return control_key_test(ccMenu); }
bool game_cancel_key() { return control_key_test(ccCancel); }

bool game_battle_use_key() {
  // With both preferences on, battles accept repeats again, which preference 58 alone turns off in
  // game_use_key.
  if (preference_bit(58) && preference_bit(59)) return keyval(ccUse) > 1;
  return game_use_key();
}

bool enter_space_or_use() {
  return keyval(ccUse) > 1 || keyval(scAnyEnter) > 1 || keyval(scSpace) > 1;
}

int any_key_scancode(bool gamepads, bool mouse, int threshold) {
  // The first match wins, in the order keyboard, gamepads, mouse, and by lowest code within each.
  for (int code = 0; code < kKeyboardKeys; ++code) {
    if (code == scUnfilteredAlt || code == scLeftAlt || code == scRightAlt || is_lock_key(code))
      continue;
    if (keyval(code) >= threshold) return code;
  }
  if (gamepads) {
    for (int code = joyA; code <= joyLastCode; ++code)
      if (all_players_keyval(code, 0, nullptr, 0, 0, true, false) >= threshold) return code;
  }
  if (mouse) {
    const MouseInfo* m = readmousestate();
    int32_t buttons = m->release;
    // A threshold of 1 accepts held buttons as well; with any other threshold a mouse button is
    // reported when it is released.
    if (threshold == 1) buttons |= m->buttons;
    // Button bits are mapped to codes from 180 up, lowest first: bit 2 is returned as 182.
    for (int n = 0; n < 16; ++n)
      if (buttons & (1 << n)) return 180 + n;
  }
  return 0;
}

void absorb_held_keys() {
  InputState& state = active_input_state();
  auto absorb = [](KeyArray& array) {
    // Marks from an earlier call are replaced, and the mark array gets the size of the key array.
    // Until then it may be shorter, which is why array_keyval checks its size.
    array.held_over.assign(array.keys.size(), 0);
    for (size_t i = 0; i < array.keys.size(); ++i) array.held_over[i] = (array.keys[i] & kKeyHeld) ? 1 : 0;
  };
  absorb(state.kb);
  for (JoystickState& joy : state.joys) absorb(joy);
}

void clear_key_presses() {
  InputState& state = active_input_state();
  auto clear = [](KeyArray& array) {
    // Unlike absorb_held_keys, this leaves a held key reading as held; only its presses vanish,
    // and with the hold time at 0 it must pass the full repeat wait again.
    for (int32_t& word : array.keys) word &= kKeyHeld;
    std::fill(array.key_down_ms.begin(), array.key_down_ms.end(), 0);
    // The direction keys repeat on this; a still-held arrow must restart its
    // delay like every other key.
    array.arrow_key_down_ms = 0;
  };
  clear(state.kb);
  for (JoystickState& joy : state.joys) clear(joy);
  MouseInfo* m = readmousestate();
  // The mask clears the three lowest button bits and keeps the others, so 9 becomes 8. The buttons
  // field is left alone, so a button that is down still reads as down.
  m->clicks &= ~7;
  m->release &= ~7;
  m->dragging &= ~7;
}
