// Measuring laid-out text and finding characters in it. Everything here lays
// the text out exactly as render_text does, so the answers match the pixels.
#include <algorithm>

#include "core/errors.h"
#include "core/needs_menus.h"
#include "gfx/frame.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "gfx/text_internal.h"
#include "gfx/text_layout_internal.h"
#include "gfx/text_pages.h"

namespace {

using namespace textcmd;

// The state for laying out text whose top-left is at origin.
TextRenderState measuring_state(Font* font, int wide, XYPair origin) {
  // The font offset goes into the start position, as in render_text, so the x and y measured from
  // here include it. layout_line wraps at startx + rightmargin, and the line tails set the next x
  // from startx.
  TextRenderState st;
  st.font = st.initial_font = font;
  st.x = st.startx = origin.x + font->offset.x;
  st.y = origin.y + font->offset.y;
  st.rightmargin = wide;
  return st;
}

int font_number(const Font* font) {
  auto it = std::find(fonts.begin(), fonts.end(), font);
  return it == fonts.end() ? -1 : int(it - fonts.begin());
}

// Every laid-out line ends with the commands for the next line's x and its
// first character.
constexpr size_t kLineTailBytes = 14;

// Walks the characters of a line's body (without its tail), applying the
// commands to walk. visit(charnum, ch, advance) returns true to stop.
template <typename Visit>
bool walk_line_body(const std::string& line, TextRenderState& walk, int& charnum, Visit visit) {
  // The 14 bytes are the kX and kCharnum fields, 7 bytes each, which layout_line appends even to
  // an empty line, so the subtraction cannot wrap. Leaving them unapplied keeps walk.x and charnum
  // at the end of this line instead of the start of the next.
  size_t body = line.size() - kLineTailBytes;
  for (size_t k = 0; k < body;) {
    unsigned char b = (unsigned char)line[k];
    if (is_command_byte(b)) {
      Command cmd = decode(line, k);
      k += cmd.length;
      if (cmd.kind == kSetField) {
        // Tags and hidden sequences leave no character in the line. This field, emitted when the
        // line was laid out with recordpos, moves the count to the source index after them.
        if (cmd.field == kCharnum) charnum = cmd.value;
        else apply_field(walk, cmd.field, cmd.value);
      } else if (cmd.kind == kFont) {
        Font* font = cmd.value == -1 ? walk.initial_font
                     : (cmd.value >= 0 && size_t(cmd.value) < fonts.size()) ? fonts[cmd.value]
                                                                           : nullptr;
        if (font) walk.font = font;
      }
      continue;
    }
    int advance = walk.font->w[b];
    // visit runs before the advance is added, so it sees walk.x as the character's left edge.
    if (visit(charnum, b, advance)) return true;
    charnum++;
    walk.x += advance;
    k++;
  }
  return false;
}

// The advance given for positions that are not a drawn character.
int space_width(const Font* font) { return font->w[(unsigned char)' ']; }

int resolved_wrap_width(int wide, int page) {
  Frame* dest = text_page_frame(page);
  return dest ? resolve_rel_coord(wide, dest->w, 0) : wide;
}

}  // namespace

// Lays out each line on a copy of st, then replays it on st through draw_line_fragment without a
// destination, which moves x, font, margins and charnum to the next line. The copy is needed
// because layout_line changes the font as it reads tags, while the replay must begin with the font
// the line began with.
void text_layout_measure(TextSize& size, const std::string& text, int endchar, int maxlines,
                         int wide, Font* font, bool withtags, bool withnewlines) {
  size = TextSize{};
  if (!font) {
    debug_at_level(errShowBug, "text_layout_measure: NULL font");
    return;
  }
  TextRenderState st = measuring_state(font, wide, XYPair{0, 0});
  const int len = int(text.size());
  while (true) {
    int start = st.charnum;
    TextRenderState lay = st;
    LaidOutLine line = layout_line(text, endchar, lay, wide, withtags, withnewlines, false);
    size.lines++;
    size.lastw = line.width;
    size.lasth = line.height;
    size.w = std::max(size.w, line.width);
    st.y += line.height;
    draw_line_fragment(nullptr, st, 0, line.line, false);
    // Tested after a line is counted, so empty text measures as one line. A final newline adds
    // none: for "a\n" the first line leaves charnum at 2, the text's length. The last test stops
    // the loop when a line consumed nothing.
    if (size.lines >= maxlines || st.charnum >= len || st.charnum >= endchar ||
        st.charnum <= start)
      break;
  }
  size.h = st.y;
  size.endchar = st.charnum;
  size.finalfont = font_number(st.font);
}

XYPair textsize(const std::string& text, int wide, int fontnum, bool withtags, int page) {
  Font* font = font_or_default(fontnum);
  if (!font) return XYPair{0, 0};
  TextSize size;
  text_layout_measure(size, text, 999999, 999999, resolved_wrap_width(wide, page), font,
                      withtags, true);
  return XYPair{size.w, size.h};
}

int textwidth(const std::string& text, int fontnum, bool withtags, bool withnewlines) {
  Font* font = font_or_default(fontnum);
  if (!font) return 0;
  TextSize size;
  text_layout_measure(size, text, 999999, 999999, 999999, font, withtags, withnewlines);
  return size.w;
}

// Stops at the line that draws or consumes charnum. An index at or past the end of the text gives
// the place after the last character.
void find_text_char_position(TextCharPos& pos, const std::string& text, int charnum, int wide,
                             int fontnum, bool withtags, int page) {
  pos = TextCharPos{};
  pos.charnum = charnum;
  pos.exacthit = -1;
  Font* font = font_or_default(fontnum);
  if (!font) return;
  wide = resolved_wrap_width(wide, page);
  TextRenderState st = measuring_state(font, wide, XYPair{0, 0});
  const int len = int(text.size());
  while (true) {
    int start = st.charnum;
    int top = st.y;
    TextRenderState lay = st;
    LaidOutLine line = layout_line(text, 999999, lay, wide, withtags, true, true);
    TextRenderState walk = st;
    int cur = start;
    bool found = walk_line_body(line.line, walk, cur, [&](int at, unsigned char ch, int adv) {
      if (at != charnum) return false;
      pos.x = walk.x;
      pos.w = ch == 0 ? space_width(walk.font) : adv;
      return true;
    });
    st.y += line.height;
    draw_line_fragment(nullptr, st, 0, line.line, false);
    // For a consumed space, walk.x is where the space stood. With 8-pixel glyphs from x 0 and a
    // width of 32, "ab cd" breaks after "ab": index 2 is the space, st.charnum is 3 and x is 16.
    if (!found && charnum < st.charnum && charnum < len) {
      // A character the line does not draw: the space or newline that ended
      // it, or one hidden inside a tag.
      pos.x = walk.x;
      pos.w = space_width(walk.font);
      found = true;
    }
    if (found) {
      pos.y = top;
      pos.h = walk.font->h;
      pos.lineh = line.height;
      return;
    }
    if (st.charnum >= len || st.charnum <= start) {
      // The end of the text; after a final newline it is on a line of its own.
      bool on_new_line = line.ender >= 0 && text[line.ender] == '\n';
      pos.x = on_new_line ? st.x : walk.x;
      pos.y = on_new_line ? st.y : top;
      pos.w = space_width(walk.font);
      pos.h = walk.font->h;
      // The line after the newline was never laid out, so its height comes from the current font.
      pos.lineh = on_new_line ? walk.font->line_h : line.height;
      return;
    }
  }
}

// Picks the first line whose bottom is below the point, then the first character whose right edge
// is beyond it. A point above the text therefore falls on the first line, and one left of a line
// on its first drawn character.
void find_text_char_at_point(TextCharPos& pos, XYPair point, const std::string& text, int wide,
                             XYPair origin, int fontnum, bool withtags, bool withnewlines) {
  pos = TextCharPos{};
  Font* font = font_or_default(fontnum);
  if (!font) return;
  TextRenderState st = measuring_state(font, wide, origin);
  const int len = int(text.size());
  bool take_next = false;   // the point lies right of a line that ran on
  int end_x = st.x, end_bottom = st.y, last_lineh = 0;
  const Font* end_font = font;
  while (true) {
    int start = st.charnum;
    TextRenderState lay = st;
    LaidOutLine line = layout_line(text, 999999, lay, wide, withtags, withnewlines, true);
    int bottom = st.y + line.height;
    last_lineh = line.height;
    TextRenderState walk = st;
    int cur = start;
    bool found = walk_line_body(line.line, walk, cur, [&](int at, unsigned char ch, int adv) {
      // The comparison is strict: with 8-pixel glyphs from x 0, point.x 7 gives index 0 and 8
      // gives index 1.
      if (!take_next && !(bottom > point.y && walk.x + adv > point.x)) return false;
      pos.charnum = at;
      pos.exacthit = take_next ? 0 : -1;
      pos.x = walk.x;
      pos.y = bottom - walk.font->line_h;
      pos.w = ch == 0 ? space_width(walk.font) : adv;
      return true;
    });
    if (found) {
      pos.h = walk.font->h;
      pos.lineh = line.height;
      return;
    }
    if (!take_next && bottom > point.y) {
      // A point right of the line hits the space or newline that ended it. If none was consumed,
      // the next character drawn is taken instead, with exacthit 0.
      if (line.ender >= 0) {
        pos.charnum = line.ender;
        pos.exacthit = -1;
        pos.x = line.width;
        pos.y = bottom - walk.font->line_h;
        pos.w = space_width(walk.font);
        pos.h = walk.font->h;
        pos.lineh = line.height;
        return;
      }
      take_next = true;
    }
    end_x = walk.x;
    end_bottom = bottom;
    end_font = walk.font;
    st.y = bottom;
    draw_line_fragment(nullptr, st, 0, line.line, false);
    if (st.charnum >= len || st.charnum <= start) break;
  }
  // Nothing matched, so the answer is the index one past the last character, at the end of the
  // last line walked.
  pos.charnum = len;
  pos.exacthit = 0;
  pos.x = end_x;
  pos.y = end_bottom - end_font->line_h;
  pos.w = space_width(end_font);
  pos.h = end_font->h;
  pos.lineh = last_lineh;
}
