// One tick of editing an integer: the wheel, held less/more keys, Delete,
// typing digits and signs, and the value clipboard.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/xypair.h"
#include "menus/value_editors.h"

// Shared by all integer editors and kept between calls. It may hold a number outside the next
// editor's range, which pasting clamps.
int64_t value_editor_clipboard = 0;

// Also forgets a minus typed on a zero, which would otherwise apply to the next value edited.
void reset_value_editor_typing() {
  reset_value_grabber_typing();
  value_grabber_minus_on_zero() = false;
}

namespace {

bool fires(int code) { return keyval(code) > 1; }
bool held(int code) { return keyval(code) > 0; }

int64_t clamp64(int64_t n, int64_t lo, int64_t hi) { return n < lo ? lo : n > hi ? hi : n; }

}  // namespace

// Tries the wheel and the less/more keys first, then Delete, then typing, then the clipboard. The
// first two return at once, so digits pressed in the same tick are ignored. With return_on_input
// the result tells that something was entered, even if clamping left the value unchanged.
bool int_value_grabber(int32_t& value, int32_t min, int32_t max, int less_key, int more_key,
                       bool return_on_input, bool allow_clipboard, bool autoclamp,
                       int wheel_mode, int step, bool wrap) {
  // A step below 1 would stall or reverse the more/less keys.
  step = std::max(step, 1);
  // A reference to shared state, because the minus and the digit after it arrive in different
  // calls.
  bool& negative_pending = value_grabber_minus_on_zero();
  const int32_t entry = value;
  const int64_t lo = min, hi = max;
  int64_t n = value;
  bool input = false;

  auto result = [&]() { return return_on_input ? input : value != entry; };
  auto store = [&](int64_t v) {
    value = static_cast<int32_t>(clamp64(v, lo, hi));
    negative_pending = false;
    input = true;
    return result();
  };

  int64_t delta = 0;
  const MouseInfo* mouse = readmousestate();
  if (mouse) {
    // Mode 1 always listens to the wheel, mode 2 only while the right button is down, and other
    // modes ignore it.
    if (wheel_mode == 1) delta = mouse->wheel_clicks;
    else if (wheel_mode == 2 && (mouse->buttons & 2)) delta = mouse->wheel_clicks;
  }
  // A tenth of the range counted in steps, at most 1000: 0 to 1000 by 1 gives 100, while 0 to 5
  // gives 0.
  const int64_t accel = std::min<int64_t>((hi - lo) / 10 / step, 1000);
  const int a = static_cast<int>(std::max<int64_t>(accel, 0));
  if (more_key != 0 && held(more_key)) delta += accelerated_keyrepeat(more_key, a, 0);
  if (less_key != 0 && held(less_key)) delta -= accelerated_keyrepeat(less_key, a, 0);

  if (delta != 0) {
    const int64_t d = int64_t{step} * delta;
    // Only a single step may wrap. A faster change stops at the limit, so holding a key doesn't
    // run past it.
    if (wrap && (delta == 1 || delta == -1)) n = wrap_step_in_range64(n, lo, hi, d);
    else n = clamp64(n + d, lo, hi);
    return store(n);
  }
  // Picks the allowed value nearest zero: 5 for 5 to 10, and -3 for -10 to -3.
  if (fires(83)) return store(hi < 0 ? hi : std::max<int64_t>(lo, 0));

  // Typing works on the magnitude; the sign is put back afterwards.
  const int64_t old = n;
  int sign = n < 0 ? -1 : n > 0 ? 1 : 0;
  n = n < 0 ? -n : n;
  bool typed = false;
  auto append = [&](int digit) {
    n = n * 10 + digit;
    // Beyond any int32 range the clamp below decides; stop growing first.
    if (n > 10000000000LL) n = 10000000000LL;
    typed = true;
  };
  // Drops the last digit of the magnitude, so -57 becomes -5.
  if (fires(14)) { n /= 10; typed = true; }
  // Shift blocks the top row digits, but the keypad below still works.
  if (!held(97)) {
    for (int sc = 2; sc <= 10; ++sc)
      if (fires(sc)) append(sc - 1);
    if (fires(11)) append(0);
  }
  static const struct { int scancode, digit; } keypad[] = {
      {104, 7}, {105, 8}, {106, 9}, {108, 4}, {109, 5}, {110, 6},
      {112, 1}, {113, 2}, {114, 3}, {115, 0}};
  for (const auto& k : keypad)
    if (fires(k.scancode)) append(k.digit);

  if (lo < 0 && hi > 0) {
    // Typing minus on 0 and then 5 gives -5: the minus is remembered, since zero can't carry a
    // sign, and applied once a digit makes n nonzero.
    if (old == 0 && n != 0 && negative_pending) sign = -1;
    if (fires(12) || fires(74)) {
      if (n == 0) negative_pending = true;
      else { sign = -sign; typed = true; }
    }
    if ((fires(13) || fires(78)) && sign < 0) { sign = 1; typed = true; }
  } else if (old == 0 && typed && negative_pending) {
    sign = -1;
  }
  if (sign == 0 && n != 0) sign = 1;
  // In a range that ends at 0, plain digits count as negative: typing 5 in -10 to 0 gives -5.
  if (sign < 0 || (hi == 0 && lo < 0)) n = -n;

  if (allow_clipboard) {
    // Copies the value including this tick's typing but before it is clamped.
    if (copy_keychord()) value_editor_clipboard = n;
    if ((held(97) && fires(82)) || (held(29) && fires(47)))
      return store(value_editor_clipboard);
  }

  // With autoclamp off and nothing typed, a value outside the range is left as it is.
  if (autoclamp || typed) {
    value = static_cast<int32_t>(clamp64(n, lo, hi));
    if (typed) {
      negative_pending = false;
      input = true;
    }
  }
  return result();
}

int multichoice_prompt(const std::string& question, const std::string* choices, int count,
                       int default_choice, int cancel_choice, const std::string& help_key) {
  std::vector<std::string> list;
  // Null choices or a count below 1 give an empty list.
  if (choices && count > 0) list.assign(choices, choices + count);
  return multichoice_prompt(question, list, default_choice, cancel_choice, help_key);
}

bool yes_no_prompt(const std::string& question, bool default_yes, bool cancel_means_yes) {
  const std::string choices[2] = {"Yes", "No"};
  // "Yes" is index 0, so the default and the cancel choice are turned into indexes and the answer
  // is compared with 0.
  return multichoice_prompt(question, choices, 2, default_yes ? 0 : 1, cancel_means_yes ? 0 : 1) ==
         0;
}

int two_option_prompt(const std::string& question, const std::string& option0,
                      const std::string& option1, int default_choice, int cancel_choice,
                      const std::string& help_key) {
  const std::string choices[2] = {option0, option1};
  return multichoice_prompt(question, choices, 2, default_choice, cancel_choice, help_key);
}
