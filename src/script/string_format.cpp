/*
 * Turns numbers and format codes into text for script commands and writes text into the slots of
 * plotstrings. format_string walks the format held in one slot, takes its values from
 * command_args, and hands back the result without storing it. set_plotstring_text and
 * append_plotstring_text do the storing and cut at max_plotstring_length. Problems go to
 * scripterr_filtered and the work carries on with whatever text can still be made.
 */
#include "script/string_format.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/needs_script.h"
#include "script/script_errors.h"
#include "script/script_stack.h"

namespace {

// Digits come out lowest first and are reversed at the end. The loop body runs before its test, so
// 0 gives "0" and not an empty string. The base must lie in 2 to 16, the reach of the digit table.
std::string digits_in_base(uint32_t value, uint32_t base) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  do {
    out.push_back(digits[value % base]);
    value /= base;
  } while (value);
  std::reverse(out.begin(), out.end());
  return out;
}

std::string context_name() { return interpreter_active ? interpreter_context_name() : ""; }

void report_cut(int32_t id, int64_t wanted) {
  scripterr_filtered(context_name() + "string " + std::to_string(id) + " would grow to " +
                         std::to_string(wanted) + " bytes, more than the limit of " +
                         std::to_string(max_plotstring_length) + "; it is cut",
                     serrBadOp);
}

}  // namespace

// A number already as long as the wanted width comes back whole, never shortened. With zero_pad,
// -42 at width 5 has a fill of 2 and becomes "-0042"; at width -5 it becomes "-42" and two spaces.
std::string pad_number(int32_t number, int64_t width, bool zero_pad, int64_t max_length) {
  const std::string plain = std::to_string(number);
  const bool left = width < 0;
  // The width is clamped before any fill is built, so a huge one cannot ask for a huge string.
  const int64_t wanted = std::min<int64_t>(left ? -width : width, std::max<int64_t>(max_length, 0));
  if (wanted <= int64_t(plain.size())) return plain;
  const size_t fill = size_t(wanted) - plain.size();
  if (left) return plain + std::string(fill, ' ');
  if (!zero_pad) return std::string(fill, ' ') + plain;
  if (number < 0) return "-" + std::string(fill, '0') + plain.substr(1);
  return std::string(fill, '0') + plain;
}

std::string binary_text(uint32_t value) {
  const std::string bits = digits_in_base(value, 2);
  std::string out;
  // The odd digits go first, without a space. 1023 has ten digits, so head is 2 and the result is
  // "11 11111111"; 255 has exactly eight, so head is 0 and the text starts with a space.
  const size_t head = bits.size() % 8;
  out.append(bits, 0, head);
  for (size_t at = head; at < bits.size(); at += 8) {
    out.push_back(' ');
    out.append(bits, at, 8);
  }
  return out;
}

std::string hex_text(uint32_t value) { return digits_in_base(value, 16); }
std::string octal_text(uint32_t value) { return digits_in_base(value, 8); }

std::string format_string() {
  const int32_t argc = command_argc;
  const int32_t format_id = argc > 1 ? command_args[1] : 0;
  const std::string format =
      format_id >= 0 && format_id < int32_t(plotstrings.size()) ? plotstrings[size_t(format_id)].text : "";
  std::string out;
  size_t pos = 0;
  // Argument 1 is the format itself, so the values start at 2.
  int32_t i = 2;
  for (;;) {
    const size_t percent = format.find('%', pos);
    if (percent == std::string::npos) break;
    out.append(format, pos, percent - pos);
    // Moving pos onto the percent sign before the checks means that a break below leaves the
    // unhandled code in the tail, which is then copied as plain text.
    pos = percent;
    if (percent + 1 >= format.size()) {
      scripterr_filtered(context_name() + "Found lone % at end of format string:\n" + format, serrBadOp);
      break;
    }
    const char code = format[percent + 1];
    if (code == '%') {
      out.push_back('%');
      pos = percent + 2;
      continue;
    }
    if (i >= argc) {
      scripterr_filtered(context_name() + "There are only " + std::to_string(argc) +
                             " formatting arguments, but format string has more codes than that:\n" +
                             format,
                         serrBadOp);
      break;
    }
    const int32_t value = command_args[i];
    switch (code) {
      case 'd': out += std::to_string(value); break;
      case 'x': out += hex_text(uint32_t(value)); break;
      case 'o': out += octal_text(uint32_t(value)); break;
      case 'b': out += binary_text(uint32_t(value)); break;
      case 'c':
        if (bounds_check_arg(value, 0, 255, "%c character code", "", serrBadOp)) out.push_back(char(value));
        break;
      case 's':
        // Never more than one slot's limit past the limit: the caller cuts.
        if (bounds_check_arg(value, 0, 255, "string ID", "", serrBadOp) &&
            int64_t(out.size()) <= max_plotstring_length)
          out += plotstrings[size_t(value)].text;
        break;
      // An unknown code prints nothing, yet its argument is used up and its two characters are
      // skipped.
      default: break;
    }
    i++;
    pos = percent + 2;
  }
  out.append(format, std::min(pos, format.size()), std::string::npos);
  if (i != argc)
    scripterr_filtered(context_name() + "There were more arguments (" + std::to_string(argc) +
                           ") than were needed (only " + std::to_string(i) + "):\n" + format,
                       serrBadOp);
  return out;
}

// The id indexes plotstrings directly, so the caller must have checked it.
void set_plotstring_text(int32_t id, std::string text) {
  if (int64_t(text.size()) > max_plotstring_length) {
    report_cut(id, int64_t(text.size()));
    text.resize(size_t(max_plotstring_length));
  }
  plotstrings[size_t(id)].text = std::move(text);
}

void append_plotstring_text(int32_t id, const std::string& more) {
  std::string& text = plotstrings[size_t(id)].text;
  const int64_t wanted = int64_t(text.size()) + int64_t(more.size());
  if (wanted > max_plotstring_length) {
    report_cut(id, wanted);
    // Only the remaining room is filled: a slot of 4999990 bytes given 25 more takes 10. The
    // subtraction relies on the slot not being over the limit already, or it would wrap to a huge
    // count.
    text.append(more, 0, size_t(max_plotstring_length) - text.size());
    return;
  }
  text += more;
}
