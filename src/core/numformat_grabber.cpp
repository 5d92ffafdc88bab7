// The editing field for floating-point values: the player types digits, or
// steps the value with the wheel and the left/right keys, once per tick.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/needs_backends.h"
#include "core/numformat.h"
#include "core/numformat_grabber_state.h"

namespace numformat_grabber_state {
GrabberState grabber;
}
using numformat_grabber_state::grabber;

namespace {

// The leading number of a text, 0 when there is none.
double text_number(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  if (text[i] == '+') i++;
  double v = 0;
  auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
  (void)ptr;
  return ec == std::errc() ? v : 0;
}

int decimals_typed(const std::string& text) {
  size_t dot = text.find('.');
  return dot == std::string::npos ? 0 : int(text.size() - dot - 1);
}

// Keeps the first "." only, limits the decimals, and puts the text in the
// canonical form: no leading zeros, but never an empty or bare-"." start.
void tidy_digits(std::string& text, int digits) {
  size_t dot = text.find('.');
  if (dot != std::string::npos) {
    std::string tail = text.substr(dot + 1);
    tail.erase(std::remove(tail.begin(), tail.end(), '.'), tail.end());
    text = text.substr(0, dot + 1) + tail;
    size_t keep = std::max<size_t>(dot + 1, size_t(std::max(digits + 1, 0)));
    if (text.size() > keep) text.resize(keep);
  }
  size_t nonzero = text.find_first_not_of('0');
  text.erase(0, nonzero == std::string::npos ? text.size() : nonzero);
  if (text.empty() || text[0] == '.') text.insert(0, "0");
}

void apply_range(double& value, double minimum, double maximum, int delta, bool wrap) {
  double span = maximum - minimum;
  if (!(span > 0)) {
    // An empty (or inverted) range has one value; the modulo would give NaN.
    value = minimum;
    return;
  }
  if (std::abs(delta) >= 2 && !wrap) {
    value = std::clamp(value, minimum, maximum);
  } else if (std::fabs(value - maximum) < 1e-7) {
    if (wrap) value = minimum;
  } else if (value < minimum || value > maximum) {
    // Inside the range the modulo is the identity; skipping it keeps the
    // value free of rounding noise.
    double rem = std::fmod(value - minimum, span);
    if (rem < 0) rem += span;
    value = minimum + rem;
  }
}

bool grab(double& value, const void* identity, std::string& text, double minimum, double maximum,
          int digits, bool report_text_changes, bool percent, bool wrap,
          const ValueGrabberInput& in) {
  const double scale = percent ? 100 : 1;
  // 1. A different field starts from its own value, not the last one's text.
  if (identity != grabber.last_edited) grabber.edit_text.clear();
  if (text.empty()) text = grabber.edit_text;
  const std::string start_text = text;
  const double old_value = value;

  // 2. Keep what the player typed while it still stands for the value.
  double tolerance = std::max(0.5 * std::pow(0.1, digits - 1), scale * std::fabs(value) * 1e-7);
  if (text.empty() || !(std::fabs(text_number(text) - value * scale) <= tolerance))
    text = format_significant(value * scale, digits);

  // 3. Work on the bare digits.
  if (!text.empty() && text.back() == '%') text.pop_back();
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);

  // 4. Copy and paste.
  if (in.copy) grabber.saved_value = value;
  if (in.paste) {
    // The text is what step 7 reads back, so the pasted value goes into it.
    value = grabber.saved_value;
    negative = value < 0;
    text = format_significant(std::fabs(value) * scale, digits);
  }

  // 5. Editing keys and typed characters.
  if (in.backspace && !text.empty()) text.pop_back();
  for (char c : in.typed)
    if ((c >= '0' && c <= '9') || c == '.') text += c;

  // 6. and 7. The number read back from the text.
  tidy_digits(text, digits);
  double number = text_number(text) / scale;
  if (number == 0) negative = false;
  value = negative ? -number : number;

  // 8. Steps by wheel and held keys.
  int decimals = decimals_typed(text);
  double step = (1 / scale) * std::pow(0.1, decimals);
  int delta = in.wheel_notches;
  double limit_d = std::min(std::nearbyint((maximum - minimum) * 0.1 / step), 1000.0);
  int limit = std::isfinite(limit_d) && limit_d > 0 ? int(limit_d) : 0;
  if (in.decrease_held) delta -= in.held_steps ? in.held_steps(-4, limit) : 1;
  if (in.increase_held) delta += in.held_steps ? in.held_steps(-5, limit) : 1;
  double before_steps = value;
  value += step * delta;

  // 9. Sign keys.
  bool sign_key = false;
  if (in.minus) {
    if (value != 0) value = -value;
    else grabber.minus_on_zero = true;
    sign_key = true;
  }
  if (in.plus) {
    value = std::fabs(value);
    grabber.minus_on_zero = false;
    sign_key = true;
  }

  // 10. and 11. Into range; a changed value rewrites the text at the typed precision.
  apply_range(value, minimum, maximum, delta, wrap);
  if (sign_key || value != before_steps) {
    text = format_fixed_decimals(std::fabs(value) * scale, decimals);
  }
  if (value < 0 || (value == 0 && grabber.minus_on_zero)) text.insert(0, "-");

  // 12. Remember the field.
  if (percent) text += "%";
  grabber.last_edited = identity;
  grabber.edit_text = text;

  // 13.
  bool changed = std::fabs(old_value - value) * scale > tolerance;
  if (changed) grabber.minus_on_zero = false;
  if (report_text_changes && text != start_text) changed = true;
  return changed;
}

int accelerated_steps(int code, int limit) { return accelerated_keyrepeat(code, limit, 0); }

}  // namespace

ValueGrabberInput read_value_grabber_input() {
  ValueGrabberInput in;
  in.typed = getinputtext();
  in.backspace = keyval(14) > 1;
  in.copy = copy_keychord();
  in.paste = ((keyval(97) & 1) && keyval(82) > 1) || ((keyval(29) & 1) && keyval(47) > 1);
  in.minus = keyval(12) > 1 || keyval(74) > 1;
  in.plus = keyval(13) > 1 || keyval(78) > 1;
  if (const MouseInfo* mouse = readmousestate()) in.wheel_notches = mouse->wheel_clicks;
  in.decrease_held = keyval(-4) & 1;
  in.increase_held = keyval(-5) & 1;
  in.held_steps = accelerated_steps;
  return in;
}

bool float_value_grabber_with_input(double& value, std::string& text, double minimum,
                                    double maximum, int digits, bool report_text_changes,
                                    bool percent, bool wrap, const ValueGrabberInput& input) {
  return grab(value, &value, text, minimum, maximum, digits, report_text_changes, percent, wrap,
              input);
}

bool float_value_grabber(double& value, std::string& text, double minimum, double maximum,
                         int digits, bool report_text_changes, bool percent, bool wrap) {
  return grab(value, &value, text, minimum, maximum, digits, report_text_changes, percent, wrap,
              read_value_grabber_input());
}

bool single_value_grabber(float& value, std::string& text, double minimum, double maximum,
                          int digits, bool report_text_changes, bool percent, bool wrap) {
  double wide = value;
  bool changed = grab(wide, &value, text, minimum, maximum, digits, report_text_changes, percent,
                      wrap, read_value_grabber_input());
  value = float(wide);
  return changed;
}

void reset_value_grabber_typing() {
  grabber.last_edited = nullptr;
  grabber.edit_text.clear();
}

bool& value_grabber_minus_on_zero() { return grabber.minus_on_zero; }
