// Text services built on layout and markup: truncation to a width, key and
// highlight markup, and small helpers of the list screens.
#include <algorithm>
#include <cctype>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "gfx/text_pages.h"

namespace {

// UI colour 3 or 4: dowait toggles the choice once per frame, which is the
// parity of the frame counter.
int flashing_key_colour() { return uilook[get_tickcount() % 2 == 0 ? 3 : 4]; }

// Treats the text as one unwrapped line drawn at the origin, so x is a pixel offset into it. The
// clamp keeps the result usable as a substr position or length: at text.size() substr still yields
// an empty string, beyond that it throws.
int character_under(const std::string& text, int x, int fontnum, bool withtags) {
  TextCharPos pos;
  find_text_char_at_point(pos, XYPair{x, 0}, text, 999999, XYPair{0, 0}, fontnum, withtags,
                          true);
  return std::clamp(pos.charnum, 0, int(text.size()));
}

}  // namespace

std::string text_truncate(const std::string& text, int maxwidth, int fontnum, bool withtags,
                          bool ellipsis) {
  if (textwidth(text, fontnum, withtags, true) <= maxwidth) return text;
  int x = maxwidth;
  if (ellipsis) x -= textwidth("...", fontnum, false, false);
  // The character under x is itself dropped, since its index serves as the length kept.
  std::string kept = text.substr(0, size_t(character_under(text, x, fontnum, withtags)));
  // Tags in the kept part may still be in force, so the dots go back to the initial colours and
  // font.
  if (withtags) kept += "${K-1}${KB-1}${F-1}";
  if (ellipsis) kept += "...";
  return kept;
}

std::string text_truncate_width(const std::string& text, int maxwidth, int fontnum,
                                bool withtags, bool ellipsis) {
  int width = textwidth(text, fontnum, withtags, true);
  if (width <= maxwidth) return text;
  // Pixels to drop from the left. With width 100, maxwidth 60 and dots 24 wide, x is 64, leaving
  // 36 for the text.
  int x = width - maxwidth;
  if (ellipsis) x += textwidth("...", fontnum, false, false);
  size_t cut = size_t(character_under(text, x, fontnum, withtags));
  std::string result = ellipsis ? "..." : "";
  // Tags of the dropped part still decide the colours and font of the rest.
  if (withtags) result += markup_tags_only(text.substr(0, cut));
  return result + text.substr(cut);
}

std::string ticks_to_key_markup(const std::string& text, int colour) {
  // Resolved once, so every pair in this call gets the same colour.
  if (colour == -1) colour = flashing_key_colour();
  std::string result;
  bool open = false;
  for (char c : text) {
    if (c != '`') {
      result += c;
      continue;
    }
    // An unpaired backquote leaves the colour on to the end: "a`b" with colour 14 gives
    // "a${K14}b".
    result += open ? "${K-1}" : "${K" + std::to_string(colour) + "}";
    open = !open;
  }
  return result;
}

std::string hilite(const std::string& text, int colour) {
  if (colour == -1) colour = flashing_key_colour();
  // A "${K-1}" inside text ends the highlight early.
  return "${K" + std::to_string(colour) + "}" + text + "${K-1}";
}

std::string highlight_typed_match(const std::string& text, const std::string& query,
                                  int32_t& highlight_pos, int32_t override_pos) {
  // Both adjustments are stored in the caller's variable, even when the text is then returned
  // unchanged.
  if (override_pos) highlight_pos = override_pos;
  if (highlight_pos == 0) highlight_pos = 1;
  if (highlight_pos <= 0 || query.empty()) return text;
  size_t p = size_t(highlight_pos) - 1;
  size_t matched = 0;
  // Ignores case and stops at the first difference: "Save" with query "sax" matches 2. The casts
  // matter because tolower is undefined for negative char values.
  while (p + matched < text.size() && matched < query.size() &&
         std::tolower((unsigned char)text[p + matched]) ==
             std::tolower((unsigned char)query[matched]))
    matched++;
  // With no match one character is still marked, unless a "${" starts there, which marking the "$"
  // alone would split.
  if (matched == 0) matched = text.compare(std::min(p, text.size()), 2, "${") == 0 ? 0 : 1;
  int colour = uilook[override_pos ? 8 : 5];
  std::string before = text.substr(0, std::min(p, text.size()));
  std::string marked = p < text.size() ? text.substr(p, matched) : "";
  std::string after = p + matched < text.size() ? text.substr(p + matched) : "";
  return before + bind_key_markup(marked, colour) + after;
}

int last_nonempty_line(const std::vector<std::string>& lines) {
  // Converting the size before subtracting makes an empty vector start at -1, skipping the loop.
  for (int i = int(lines.size()) - 1; i >= 0; i--)
    if (!lines[size_t(i)].empty()) return i;
  return -1;
}

void draw_fullscreen_scrollbar(MenuState& state, int boxstyle, int page, int align) {
  Frame* dest = text_page_frame(page);
  if (!dest) return;
  draw_menu_scrollbar(state, RectType{0, 0, dest->w, dest->h}, boxstyle, page, align);
}
