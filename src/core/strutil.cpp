// Padding, splitting, wrapping, search and replace, character filters and
// the small conversions of the string utilities.
#include "core/strutil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "core/hashtable.h"
#include "core/needs_gamedata.h"

namespace {

// Only A to Z change, whatever the locale, and one byte stays one byte.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string ascii_lowercase(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Cuts to at most `width` characters (left part for mode 2, else the right
// part), then the caller pads.
std::string cut_to_field(const std::string& text, int width, int mode) {
  // A negative width becomes 0, so a text that reaches this point is cut to nothing.
  size_t w = width < 0 ? 0 : size_t(width);
  if (text.size() <= w) return text;
  return mode == 2 ? text.substr(0, w) : text.substr(text.size() - w);
}

// Callers pass the text after cutting, so the subtraction cannot go below zero.
size_t pad_count(const std::string& text, const std::string& pad, int width) {
  if (pad.empty() || width < 0 || text.size() >= size_t(width)) return 0;
  return size_t(width) - text.size();
}

// The type stored in the first element of the game's packed font bits:
// 1 covers Latin-1, anything else is read as 7-bit ASCII.
int game_font_type() { return !game_font_bits.empty() && game_font_bits[0] == 1 ? 1 : 0; }

// What the game font can draw: 32..126 always, 161..255 in a Latin-1 font.
bool game_font_can_show(unsigned char c) {
  return (c >= 32 && c <= 126) || (c >= 161 && game_font_type() == 1);
}

}  // namespace

// ---- Fitting to a field ----

std::string lpad_string(const std::string& text, const std::string& pad, int width, int mode) {
  // The signed comparison makes a negative width return the text unchanged in mode 0. For width 3,
  // "7" padded with "0" gives "007"; "12345" stays whole in mode 0, but gives "345" in mode 1 and
  // "123" in mode 2.
  if (mode == 0 && (long long)text.size() >= width) return text;
  std::string cut = cut_to_field(text, width, mode);
  return std::string(pad_count(cut, pad, width), pad.empty() ? ' ' : pad[0]) + cut;
}

std::string rpad_string(const std::string& text, const std::string& pad, int width, int mode) {
  if (mode == 0 && (long long)text.size() >= width) return text;
  std::string cut = cut_to_field(text, width, mode);
  return cut + std::string(pad_count(cut, pad, width), pad.empty() ? ' ' : pad[0]);
}

// ---- Splitting ----

void split(std::string_view text, std::vector<std::string>& result, std::string_view separator) {
  // The result is emptied before the text is read, so text must not be a view of a string held in
  // it.
  result.clear();
  if (separator.empty()) {
    result.emplace_back(text);
    return;
  }
  size_t start = 0;
  for (;;) {
    size_t found = text.find(separator, start);
    if (found == std::string_view::npos) break;
    result.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  // Whatever follows the last separator is added even when empty: "a,b," gives "a", "b" and "".
  result.emplace_back(text.substr(start));
}

void split_at_first(const std::string& text, std::string& before, std::string& after) {
  size_t space = text.find(' ');
  if (space == std::string::npos) {
    before = text;
    after.clear();
  } else {
    // Copies first: `text` may be one of the outputs.
    std::string head = text.substr(0, space), tail = text.substr(space + 1);
    before = std::move(head);
    after = std::move(tail);
  }
}

std::string split_field(std::string_view text, int index, std::string_view separator,
                        const std::string& default_value) {
  std::vector<std::string> pieces;
  split(text, pieces, separator);
  // With three pieces, -1 becomes 2, while -4 becomes -1 and so yields the default.
  long long i = index < 0 ? (long long)pieces.size() + index : index;
  if (i < 0 || i >= (long long)pieces.size()) return default_value;
  return pieces[size_t(i)];
}

// ---- Wrapping ----

std::string wordwrap(const std::string& text, int width, const std::string& separator) {
  // A width below 1 would make a hard break consume nothing and never end.
  size_t w = width < 1 ? 1 : size_t(width);
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t rest = text.size() - pos;
    // One character more than the width is examined, because a separator or space right after a
    // full line still ends that line without overflowing it.
    size_t window = std::min(w + 1, rest);
    if (!separator.empty()) {
      // Only a separator starting inside the window counts; looking further
      // would make long texts quadratic.
      std::string_view near = std::string_view(text).substr(pos, window + separator.size() - 1);
      size_t found = near.find(separator);
      // An existing break ends the line here and restarts the width count after it. This is tried
      // before the test for a short remainder, so breaks in the last stretch are also handled one
      // by one.
      if (found != std::string_view::npos && found < window) {
        out.append(text, pos, found).append(separator);
        pos += found + separator.size();
        continue;
      }
    }
    if (rest <= w) {
      out.append(text, pos, rest);
      break;
    }
    // 1-based positions w + 1 down to w / 2 of the remaining text (never 0).
    size_t lowest = std::max<size_t>(w / 2, 1);
    size_t space = 0;
    // The search runs backwards to fill the line as far as possible. For width 10 it tries
    // positions 11 down to 5, so "hello brave world" breaks at the space in position 6. More than
    // w characters remain here, so position w + 1 exists, and the floor of 1 keeps the unsigned
    // counter from wrapping.
    for (size_t p = w + 1; p >= lowest; p--) {
      if (text[pos + p - 1] == ' ') {
        space = p;
        break;
      }
    }
    if (space) {
      // The space at the break is neither copied nor visited again: space - 1 characters are
      // written but space are consumed.
      out.append(text, pos, space - 1).append(separator);
      pos += space;
    } else {
      // No usable space was found, so the word is cut at exactly w characters and nothing is
      // dropped.
      out.append(text, pos, w).append(separator);
      pos += w;
    }
  }
  return out;
}

void split_line_positions(const std::string& text, const std::vector<std::string>& lines,
                          std::vector<int>& positions, const std::string& separator) {
  // Lines that are never reached keep position 0.
  positions.assign(lines.size(), 0);
  size_t b = 0, used = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    // For "ab cd" wrapped into "ab" and "cd", the first line starts at 0; adding its 2 bytes and
    // the dropped space puts the second at 3.
    positions[i] = int(b);
    b += lines[i].size();
    used = i + 1;
    if (b >= text.size()) break;
    // The wrap consumed the space or existing line break at this point.
    if (text[b] == ' ' || (!separator.empty() && text[b] == separator[0])) b++;
  }
  // Both the lines and the text must run out together; a mismatch means the lines did not come
  // from wrapping this text.
  if (used != lines.size() || b != text.size())
    debug_at_level(errShowBug, "split_line_positions buggy or called with bad args");
}

// ---- Search and replace ----

namespace {

// Shared loop behind both replace functions; make receives each matched piece and returns the text
// to put in its place.
template <typename MakeReplacement>
int replace_matches(std::string& text, const std::string& find, int max_count,
                    bool case_insensitive, MakeReplacement make) {
  if (find.empty() || max_count == 0) return 0;
  std::string haystack_lower, needle_lower;
  // Lowercasing keeps the length, so offsets found in the lowered copy are valid in the original
  // text. The output and the piece given to make are taken from the original, which preserves
  // their case.
  if (case_insensitive) {
    haystack_lower = ascii_lowercase(text);
    needle_lower = ascii_lowercase(find);
  }
  const std::string& haystack = case_insensitive ? haystack_lower : text;
  const std::string& needle = case_insensitive ? needle_lower : find;
  // Searching the original text from just after each match is the same as
  // searching the new text from just after each inserted replacement.
  std::string out;
  size_t pos = 0;
  int count = 0;
  while (max_count < 0 || count < max_count) {
    size_t found = haystack.find(needle, pos);
    if (found == std::string::npos) break;
    out.append(text, pos, found - pos);
    out += make(text.substr(found, find.size()));
    // Resuming after the whole match means matches never overlap: "aa" in "aaa" is found once and
    // the last "a" is kept.
    pos = found + find.size();
    count++;
  }
  // The text is assigned only after the search ends, since the haystack may be the text itself.
  // Without a match it is left untouched.
  if (count) {
    out.append(text, pos, std::string::npos);
    text = std::move(out);
  }
  return count;
}

}  // namespace

int replace_substring(std::string& text, const std::string& find, const std::string& replacement,
                      int max_count, bool case_insensitive) {
  return replace_matches(text, find, max_count, case_insensitive,
                         [&](const std::string&) { return replacement; });
}

int replace_substring_callback(std::string& text, const std::string& find, ReplaceCallback callback,
                               void* user_data, int max_count, bool case_insensitive) {
  // A null callback replaces nothing and returns 0.
  if (!callback) return 0;
  return replace_matches(text, find, max_count, case_insensitive,
                         [&](const std::string& match) { return callback(match, user_data); });
}

bool starts_with(std::string_view text, std::string_view prefix) {
  // The substring is clamped to the text's length, so a text shorter than the prefix compares
  // unequal. An empty prefix matches any text.
  return text.substr(0, prefix.size()) == prefix;
}

int common_prefix_length(const char* a, const char* b) {
  if (!a || !b) return 0;
  int n = 0;
  while (a[n] && a[n] == b[n]) n++;
  return n;
}

bool ini_line_value(const std::string& line, const std::string& key, std::string& value) {
  // This length test keeps the indexing below within the line.
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); i++)
    if (ascii_lower(line[i]) != ascii_lower(key[i])) return false;
  size_t pos = key.size();
  while (pos < line.size() && line[pos] == ' ') pos++;
  // Requiring "=" here stops a key from matching a longer one: "volume" does not accept "volume2 =
  // 5". Every false return leaves value as it was.
  if (pos >= line.size() || line[pos] != '=') return false;
  size_t first = line.find_first_not_of(' ', pos + 1);
  // A key with nothing but spaces after "=" is still a match, with an empty value.
  if (first == std::string::npos) {
    value.clear();
  } else {
    // Only the outer spaces go: "name = a b  " gives "a b".
    value = line.substr(first, line.find_last_not_of(' ') + 1 - first);
  }
  return true;
}

// ---- Character filters and escapes ----

std::string exclude_chars(const std::string& text, const std::string& characters) {
  std::string out;
  for (char c : text)
    if (characters.find(c) == std::string::npos) out += c;
  return out;
}

std::string only_chars(const std::string& text, const std::string& characters) {
  std::string out;
  for (char c : text)
    if (characters.find(c) != std::string::npos) out += c;
  return out;
}

std::string sanitize_identifier(const std::string& text, bool allow_spaces,
                                bool allow_leading_digit) {
  static const std::string punctuation = "`!@#$%^&*()-+=[]{}\\|<>,.;/\"";
  std::string out;
  for (char c : text) {
    if (punctuation.find(c) != std::string::npos) continue;
    if (c == ' ' && !allow_spaces) continue;
    // The cast matters where char is signed: bytes above 127 would otherwise be negative and fail
    // the font's range test.
    if (!game_font_can_show((unsigned char)c)) continue;
    out += c;
  }
  // The digit test looks at the filtered text, so "#1up" becomes "1up" and is then emptied.
  if (!allow_leading_digit && !out.empty() && out[0] >= '0' && out[0] <= '9') out.clear();
  return out;
}

std::string escape_string_for_font_type(const std::string& text, int font_type) {
  // Bytes above the limit are copied as they are; with a limit of 255 there are none.
  int limit = font_type == 1 ? 160 : 255;
  std::string out;
  for (char ch : text) {
    unsigned char c = (unsigned char)ch;
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 32 || (c > 126 && c <= limit)) {
          char code[8];
          // The code is decimal and always three digits, so byte 27 becomes "\027" and a digit
          // following it in the text stays distinct. It takes five bytes with the terminator.
          std::snprintf(code, sizeof code, "\\%03u", unsigned(c));
          out += code;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::string escape_string(const std::string& text) {
  return escape_string_for_font_type(text, game_font_type());
}

std::string rotate_ascii(const std::string& text, int n) {
  std::string out(text);
  // Unsigned arithmetic keeps the low byte, so the shift wraps modulo 256 and rotating by -n
  // undoes rotating by n.
  for (char& c : out) c = char((unsigned char)c + (unsigned)n);
  return out;
}

// ---- Newlines ----

std::string normalize_newlines(const std::string& text, const std::string& newline) {
  std::string unix_text;
  unix_text.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    // Dropping just the CR of a pair leaves its LF for the next round, so a pair counts as one
    // line end. Converting to LF first lets mixed input such as "a\r\nb\nc" come out with a single
    // style.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    unix_text += text[i];
  }
  if (newline == "\n") return unix_text;
  std::string out;
  out.reserve(unix_text.size());
  for (char c : unix_text) {
    if (c == '\n') out += newline;
    else out += c;
  }
  return out;
}

// ---- Small conversions ----

std::string onoff_caption(int n) { return n < 0 ? "OFF" : "ON"; }

// Zero stands for "not set" and shows the given text; other numbers, negative ones included, are
// printed.
std::string int_str_or_default(int n, const std::string& text) {
  return n == 0 ? text : std::to_string(n);
}

// The pointer belongs to the caller's string: it is valid only while that string lives and is not
// modified. One taken from a temporary must not be kept beyond the expression.
const char* cstring(const std::string& text) { return text.c_str(); }

std::string blob_to_string(const void* memory, int n) {
  // The length is given, so zero bytes inside the block are kept rather than ending the string.
  if (!memory || n <= 0) return "";
  return std::string(static_cast<const char*>(memory), size_t(n));
}

uint32_t strhash(const std::string& text) { return hash_bytes(text.data(), int(text.size())); }
