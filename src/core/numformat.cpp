// Numbers, prices and durations as text. Everything goes through snprintf
// under the "C" numeric locale, so a decimal point is always ".".
#include "core/numformat.h"

#include <cmath>
#include <cstdio>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "core/strutil.h"

namespace {

std::string printf_double(const char* pattern, int precision, double value) {
  int n = std::snprintf(nullptr, 0, pattern, precision, value);
  if (n <= 0) return "";
  std::string out(size_t(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), pattern, precision, value);
  out.resize(size_t(n));
  return out;
}

// Two digits below 10, as the duration codes %M and %S want.
std::string two_digits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::string format_significant(double value, int digits) {
  if (!std::isfinite(value)) return printf_double("%.*g", digits, value);
  int k = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
  int needed = digits - k - 1;
  if (needed < -4) return printf_double("%.*g", digits, value);
  int decimals = needed < digits ? needed : digits;
  if (decimals < 0) decimals = 0;
  // A double carries no more than 17 significant digits; more decimals than
  // the smallest double needs would only be zeros.
  if (decimals > 340) decimals = 340;
  std::string out = printf_double("%.*f", decimals, value);
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
  }
  // Strip every trailing decimal separator, also those of other locales
  // (",", and the Arabic one, UTF-8 D9 AB), in case one ever comes through.
  for (;;) {
    if (!out.empty() && (out.back() == '.' || out.back() == ',')) {
      out.pop_back();
    } else if (out.size() >= 2 && (unsigned char)out[out.size() - 2] == 0xD9 &&
               (unsigned char)out.back() == 0xAB) {
      out.resize(out.size() - 2);
    } else {
      break;
    }
  }
  if (out == "-0") out = "0";
  return out;
}

std::string format_fixed_decimals(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 300) decimals = 300;   // 10^decimals stays finite, so 0 stays 0
  double scaled = std::nearbyint(value * std::pow(10.0, decimals));   // halves to even
  // Beyond 64 bits the digits would be meaningless; keep the limits.
  if (!(scaled < 9.2e18)) scaled = 9.2e18;
  if (!(scaled > -9.2e18)) scaled = -9.2e18;
  int64_t n = int64_t(scaled);
  uint64_t magnitude = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
  std::string digits_text = std::to_string(magnitude);
  if (digits_text.size() < size_t(decimals) + 1)
    digits_text.insert(0, size_t(decimals) + 1 - digits_text.size(), '0');
  if (decimals > 0) digits_text.insert(digits_text.size() - size_t(decimals), ".");
  return (n < 0 ? "-" : "") + digits_text;
}

std::string format_percent(const double* value, int digits) {
  if (!value) return "";
  return format_significant(*value * 100, digits) + "%";
}

std::string format_percent_alt(const float* value, int digits) {
  if (!value) return "";
  return format_significant(double(*value * 100.0f), digits) + "%";
}

std::string price_text(const std::string& amount) {
  std::string default_format = "# " + readglobalstring(32, "$", 10);
  if (default_format == "# $") default_format = "$#";
  std::string format = readglobalstring(330, default_format, 16);
  replace_substring(format, "#", amount, -1, false);
  return format;
}

std::string highlight_match_callback(const std::string& match, void* colour) {
  if (!colour) return match;
  return "${KB" + std::to_string(*static_cast<int32_t*>(colour)) + "}" + match + "${KB-1}";
}

std::string seconds2str(int32_t seconds, const std::string& pattern) {
  int32_t s = seconds;
  int32_t hours = s / 60 / 60;
  int32_t minute_part = s / 60 - 60 * hours;
  int32_t second_part = s % 60;
  int32_t total_minutes = s / 60;
  std::string out;
  for (size_t i = 0; i < pattern.size(); i++) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (++i >= pattern.size()) break;   // a lone "%" at the end vanishes
    switch (pattern[i]) {
      case 'H': out += (s <= 35999 ? "0" : "") + std::to_string(hours); break;
      case 'h': out += std::to_string(hours); break;
      case 'M': out += two_digits(minute_part); break;
      case 'm': out += std::to_string(total_minutes); break;
      case 'S': out += two_digits(second_part); break;
      case 's': out += std::to_string(s); break;
      case '%': out += '%'; break;
      default: break;   // an unknown code vanishes with its "%"
    }
  }
  return out;
}

std::string get_time_prefix() {
  if (program_start_time == 0) return "";
  return debug_time_prefix(debug_clock_seconds() - program_start_time);
}
