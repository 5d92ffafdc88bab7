// What the text modules share: the encoding of commands inside a laid-out
// line, and the recognition of markup tags.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

struct Font;
struct TextRenderState;

namespace textcmd {

// Command bytes. They never pass through layout as characters.
constexpr unsigned char kSetField = 15;      // + int16 field + int32 value
constexpr unsigned char kPalette = 16;       // + int32 palette number
constexpr unsigned char kFont = 17;          // + int32 font number (-1 initial)
constexpr unsigned char kColorsChanged = 18;

inline bool is_command_byte(unsigned char c) { return c >= kSetField && c <= kColorsChanged; }

enum Field : int16_t {
  kFgColor,
  kBgColor,
  kNotTransparent,
  kLeftMargin,
  kRightMargin,
  kX,
  kCharnum,
  kInitialFgColor,
};

inline void put_int32(std::string& line, int32_t value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  line.append(bytes, 4);
}
inline int32_t get_int32(const std::string& line, size_t at) {
  int32_t value;
  std::memcpy(&value, line.data() + at, 4);
  return value;
}

inline void append_field(std::string& line, Field field, int32_t value) {
  line += char(kSetField);
  int16_t code = field;
  char bytes[2];
  std::memcpy(bytes, &code, 2);
  line.append(bytes, 2);
  put_int32(line, value);
}
inline void append_palette(std::string& line, int32_t palnum) {
  line += char(kPalette);
  put_int32(line, palnum);
}
inline void append_font(std::string& line, int32_t fontnum) {
  line += char(kFont);
  put_int32(line, fontnum);
}
inline void append_colors_changed(std::string& line) { line += char(kColorsChanged); }

// One decoded command of a line at position `at`; `length` is its size in bytes.
struct Command {
  unsigned char kind = 0;
  int16_t field = 0;
  int32_t value = 0;
  size_t length = 1;
};
inline Command decode(const std::string& line, size_t at) {
  Command cmd;
  cmd.kind = (unsigned char)line[at];
  if (cmd.kind == kSetField) {
    std::memcpy(&cmd.field, line.data() + at + 1, 2);
    cmd.value = get_int32(line, at + 3);
    cmd.length = 7;
  } else if (cmd.kind == kPalette || cmd.kind == kFont) {
    cmd.value = get_int32(line, at + 1);
    cmd.length = 5;
  }
  return cmd;
}
// Stores a kSetField command's value into its state field.
void apply_field(TextRenderState& state, int16_t field, int32_t value);

}  // namespace textcmd

// A markup tag found at a "${" (0-based positions).
struct MarkupTag {
  std::string code;     // upper case
  int32_t number = 0;
  size_t end = 0;       // index just after the "}"
};
enum class TagKind {
  kMalformed,   // no closing brace, or not letters followed by a strict integer
  kRejected,    // well formed, but an unknown code or a number out of range
  kValid,
};
// Reads the tag whose "$" is at `dollar` (text[dollar + 1] must be "{").
// font_must_be_loaded: an F tag needs a loaded slot (drawing) rather than
// only a slot number of the font table (markup_tags_only).
TagKind read_markup_tag(const std::string& text, size_t dollar, MarkupTag& tag,
                        bool font_must_be_loaded);
