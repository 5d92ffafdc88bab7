// String utilities shared by every subsystem. Strings are byte strings (one
// byte per character, 8-bit text); positions given to and returned by these
// functions are 0-based byte offsets unless a comment says otherwise.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- Fitting to a field ----
// Mode 0 never cuts a text that is already at least `width` long. Otherwise
// the text is cut to `width` characters, keeping its left part for mode 2 and
// its right part for any other mode, then padded with the first character of
// `pad` (no padding when `pad` is empty).
std::string lpad_string(const std::string& text, const std::string& pad, int width, int mode = 0);
std::string rpad_string(const std::string& text, const std::string& pad, int width, int mode = 0);

// ---- Splitting ----
// `result` becomes the pieces between separators, in order; always at least one
// piece (an empty text gives one empty piece, a trailing separator a last empty
// piece). An empty separator gives the whole text as the one piece.
void split(std::string_view text, std::vector<std::string>& result, std::string_view separator);
// Splits at the first space; without one, `before` is the whole text.
void split_at_first(const std::string& text, std::string& before, std::string& after);
// Piece `index` of split(); negative indices count from the end (-1 = last).
std::string split_field(std::string_view text, int index, std::string_view separator,
                        const std::string& default_value = "");

// ---- Wrapping ----
// Inserts `separator` at the wrap points so that no line exceeds `width`
// characters, breaking at existing separators, else at a space in the second
// half of the line (the space is dropped), else inside the word.
std::string wordwrap(const std::string& text, int width, const std::string& separator);
// For `lines` = split(wordwrap(text, ...), separator), fills `positions` with
// the byte offset in `text` at which each line starts.
void split_line_positions(const std::string& text, const std::vector<std::string>& lines,
                          std::vector<int>& positions, const std::string& separator);

// ---- Search and replace ----
// Replaces matches left to right, never searching inside inserted text; a
// maximum of 0 replaces nothing, a negative maximum means no limit. An empty
// `find` finds nothing. Returns the number of replacements.
int replace_substring(std::string& text, const std::string& find, const std::string& replacement,
                      int max_count = -1, bool case_insensitive = false);
// Each match is replaced by what the callback returns for it.
using ReplaceCallback = std::string (*)(const std::string& match, void* user_data);
int replace_substring_callback(std::string& text, const std::string& find, ReplaceCallback callback,
                               void* user_data, int max_count = -1, bool case_insensitive = false);
bool starts_with(std::string_view text, std::string_view prefix);
// Leading characters two zero-terminated texts share (0 when either is null).
int common_prefix_length(const char* a, const char* b);
// True when `line` is `key` (any case), optional spaces, "=" and a value; the
// value is the rest of the line trimmed of spaces.
bool ini_line_value(const std::string& line, const std::string& key, std::string& value);

// ---- Character filters and escapes ----
std::string exclude_chars(const std::string& text, const std::string& characters);
std::string only_chars(const std::string& text, const std::string& characters);
// Drops punctuation, spaces (unless allowed) and characters the current game
// font cannot show; empties a result that would begin with a digit unless
// that is allowed.
std::string sanitize_identifier(const std::string& text, bool allow_spaces = false,
                                bool allow_leading_digit = false);
// "\\", "\n", "\r", "\t", and "\ddd" for other control characters and for
// characters above 126 (up to 160 with a Latin-1 game font, else up to 255).
std::string escape_string(const std::string& text);
// Same, with the font type given: 1 = Latin-1, anything else 7-bit ASCII.
std::string escape_string_for_font_type(const std::string& text, int font_type);
std::string rotate_ascii(const std::string& text, int n);

// ---- Parsing ----
// True when the whole zero-terminated text is a decimal integer: leading white
// space (not in strict mode), an optional "-", digits, nothing after. Strict
// mode also refuses leading zeros (except "0" and "-0"). The value is stored
// only on success and only when `value` is not null. Too many digits wrap
// modulo 2^32, as 32-bit accumulation would.
bool parse_int(const char* text, int32_t* value, bool strict = false);
inline bool parse_int(const char* text, int32_t& value, bool strict = false) {
  return parse_int(text, &value, strict);
}
inline bool parse_int(const std::string& text, int32_t& value, bool strict = false) {
  return parse_int(text.c_str(), &value, strict);
}
int32_t str2int(const char* text, int32_t default_value = 0, bool strict = false);
inline int32_t str2int(const std::string& text, int32_t default_value = 0, bool strict = false) {
  return str2int(text.c_str(), default_value, strict);
}
// -1 for yes/true/on or a non-zero integer, 0 for no/false/off or zero,
// otherwise `default_value` (any case, surrounding spaces ignored).
int str2bool(const std::string& text, int default_value = 0);
// "-x", "--x", "/x" and "/-x" become "x" and give true; others stay, false.
bool commandline_flag(std::string& argument);
// One to four letters followed by an integer in strict form.
bool split_tag_code(const char* text, std::string& letters, int32_t& number);
// Writes the text's bytes into 16-bit words held one per element (low byte
// first, each word sign-extended), starting at `byte_offset`. Bytes that do
// not fit are reported as a bug and not written.
void str2array(const std::string& text, std::span<int32_t> words, int byte_offset);

// ---- Newlines and files ----
// Every "\r\n" or lone "\n" written as `newline`; a lone "\r" is kept.
std::string normalize_newlines(const std::string& text, const std::string& newline);
// The whole file with line ends normalised to "\n"; empty when unreadable.
std::string string_from_textfile(const std::string& path);
// Writes the text with "\r\n" line ends through the file layer.
void string_to_textfile(const std::string& text, const std::string& path);

// ---- Small conversions ----
std::string onoff_caption(int n);   // "OFF" for negative n, else "ON"
std::string int_str_or_default(int n, const std::string& text);
const char* cstring(const std::string& text);
std::string blob_to_string(const void* memory, int n);
uint32_t strhash(const std::string& text);
