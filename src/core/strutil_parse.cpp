// Reading integers, booleans, command-line flags and tag codes from text, and
// packing text into 16-bit word arrays.
#include <string>

#include "core/errors.h"
#include "core/strutil.h"

namespace {

// Turns text into integers, yes/no values, flags and tag codes, and packs characters into word
// arrays. parse_int does the number reading for str2int, str2bool and split_tag_code; each of them
// picks strict or loose reading and decides what a failure means. The character tests compare
// ASCII ranges directly, so results do not depend on the C locale. str2array stands apart and uses
// none of the parser.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string trimmed_lower(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  std::string out = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace

// *value is written only on success, and value may be null when just the test is wanted. Blanks
// after the number fail in both modes.
bool parse_int(const char* text, int32_t* value, bool strict) {
  if (!text) return false;
  const char* p = text;
  if (!strict)
    while (is_space(*p)) p++;
  bool negative = *p == '-';
  if (negative) p++;
  if (!is_digit(*p)) return false;
  // Strict reading takes "0" and "-0" but refuses "07" and "-07".
  if (strict && p[0] == '0' && p[1] != '\0') return false;
  // Unsigned arithmetic: too many digits wrap modulo 2^32 as the 32-bit
  // accumulation always has, without the undefined signed overflow.
  uint32_t acc = 0;
  for (; is_digit(*p); p++) acc = acc * 10u + uint32_t(*p - '0');
  if (*p != '\0') return false;
  // The sign is applied in unsigned arithmetic too, so "-2147483648" comes out right, and
  // "4294967295" gives -1.
  if (value) *value = int32_t(negative ? 0u - acc : acc);
  return true;
}

int32_t str2int(const char* text, int32_t default_value, bool strict) {
  int32_t value = 0;
  return parse_int(text, &value, strict) ? value : default_value;
}

int str2bool(const std::string& text, int default_value) {
  std::string word = trimmed_lower(text);
  if (word == "yes" || word == "true" || word == "on") return -1;
  if (word == "no" || word == "false" || word == "off") return 0;
  int32_t n = 0;
  if (parse_int(word.c_str(), &n, false)) return n != 0 ? -1 : 0;
  return default_value;
}

bool commandline_flag(std::string& argument) {
  if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) return false;
  argument.erase(0, 1);
  // "-x", "/x" and "--x" all become "x". A lone "-" leaves an empty argument and still counts as a
  // flag.
  if (!argument.empty() && argument[0] == '-') argument.erase(0, 1);
  return true;
}

bool split_tag_code(const char* text, std::string& letters, int32_t& number) {
  letters.clear();
  if (!text) return false;
  size_t n = 0;
  while (n < 4 && is_letter(text[n])) n++;
  // At most four letters are taken, so in "ABCDE1" the number would start at "E1" and the parse
  // fails. On such a failure letters is already set, while number keeps its old value.
  letters.assign(text, n);
  if (n == 0) return false;
  int32_t value = 0;
  if (!parse_int(text + n, &value, true)) return false;
  number = value;
  return true;
}

void str2array(const std::string& text, std::span<int32_t> words, int byte_offset) {
  long long capacity = 2LL * (long long)words.size();
  if (byte_offset < 0 || byte_offset + (long long)text.size() > capacity)
    debug_at_level(errShowBug,
                   "str2array: input array too small: " + std::to_string((long long)words.size() - 1));
  for (size_t i = 0; i < text.size(); i++) {
    long long at = byte_offset + (long long)i;
    if (at < 0 || at >= capacity) continue;
    uint32_t byte = (unsigned char)text[i];
    int32_t& word = words[size_t(at / 2)];
    if (at % 2 == 0) {
      // A text ending on a low byte leaves that word's high byte 0; otherwise
      // the next character fills it.
      word = int32_t(byte);
    } else {
      // The cast through int16_t sign-extends, so a high byte of 0x80 or more makes the word
      // negative. "AB" at offset 0 gives 0x4241.
      word = int32_t(int16_t(uint16_t((uint32_t(word) & 0xFF) | (byte << 8))));
    }
  }
}
