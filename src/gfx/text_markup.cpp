// Markup tags: recognising them, and the tag-only views of a text.
#include <cctype>
#include <cstdint>

#include "core/needs_gamedata.h"
#include "core/strutil.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "gfx/text_internal.h"

namespace {

// The highest 16-colour palette number of the game (general data word 38).
int32_t highest_palette16() { return gen.size() > 38 ? gen[38] : 0; }

bool number_accepted(const MarkupTag& tag, bool font_must_be_loaded) {
  const std::string& c = tag.code;
  int32_t n = tag.number;
  if (c == "F") {
    if (n == -1) return true;
    if (n < -1 || int64_t(n) >= int64_t(fonts.size())) return false;
    return !font_must_be_loaded || fonts[n] != nullptr;
  }
  if (c == "K" || c == "KB") return n <= 255;
  if (c == "KI") return n >= 0 && n <= 255;
  if (c == "KP") return n >= 0 && n <= highest_palette16();
  if (c == "LM" || c == "RM") return true;
  return false;   // unknown code
}

// 0-based index of the "}" that closes the tag whose "{" is at brace, or npos.
size_t closing_brace(const std::string& text, size_t brace) {
  // The shortest tag has two characters between its braces.
  if (brace + 3 >= text.size()) return std::string::npos;
  return text.find('}', brace + 3);
}

}  // namespace

int parse_markup_tag(const std::string& text, int bracepos, std::string& code, int32_t& number) {
  if (bracepos < 1 || size_t(bracepos) > text.size()) return 0;
  size_t brace = size_t(bracepos) - 1;
  size_t close = closing_brace(text, brace);
  if (close == std::string::npos) return 0;
  std::string inside = text.substr(brace + 1, close - brace - 1);
  std::string letters;
  int32_t value = 0;
  if (!split_tag_code(inside.c_str(), letters, value)) return 0;
  for (char& ch : letters) ch = char(std::toupper((unsigned char)ch));
  code = letters;
  number = value;
  return int(close);   // 1-based position of the character before the "}"
}

TagKind read_markup_tag(const std::string& text, size_t dollar, MarkupTag& tag,
                        bool font_must_be_loaded) {
  int before_close = parse_markup_tag(text, int(dollar) + 2, tag.code, tag.number);
  if (before_close == 0) return TagKind::kMalformed;
  tag.end = size_t(before_close) + 1;
  return number_accepted(tag, font_must_be_loaded) ? TagKind::kValid : TagKind::kRejected;
}

bool next_markup_tag(const std::string& text, int& pos, int& tagend) {
  // Examining a "${" is routine (every truncation of tagged text does it), so
  // nothing is logged here: the log keeps its error lines for real errors.
  size_t at = pos < 1 ? 0 : size_t(pos) - 1;
  while (true) {
    at = text.find("${", at);
    if (at == std::string::npos) return false;
    MarkupTag tag;
    TagKind kind = read_markup_tag(text, at, tag, false);
    if (kind == TagKind::kMalformed) return false;
    if (kind == TagKind::kValid) {
      pos = int(at) + 1;
      tagend = int(tag.end) + 1;
      return true;
    }
    at = tag.end;   // an unknown code or a number out of range: go on after it
  }
}

std::string markup_tags_only(const std::string& text) {
  std::string tags;
  int pos = 1, tagend = 0;
  while (next_markup_tag(text, pos, tagend)) {
    tags += text.substr(size_t(pos) - 1, size_t(tagend - pos));
    pos = tagend;
  }
  return tags;
}

void decode_rel_pos(int32_t value, int32_t& offset, int32_t& anchor, int32_t& align,
                    int32_t& clamp) {
  // The same split as resolve_rel_coord (core/needs_menus.h).
  const int64_t s = int64_t{value} + 50000;
  const int64_t k = s / 10100000;
  const int64_t r = s - k * 10100000;
  if (s < -10099999 || s > 272699999 || r < 0 || r > 100000) {
    offset = value;
    anchor = 0;
    align = 0;
    clamp = 1;
    return;
  }
  offset = int32_t(r - 50000);
  anchor = int32_t((k % 9) / 3);
  align = int32_t(k % 3);
  clamp = int32_t(k / 9) + 1;
}
