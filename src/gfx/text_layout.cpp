// Laying out one line of text: wrapping, newlines, hidden sequences and the
// markup tags, turned into a laid-out line of characters and commands.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "gfx/font.h"
#include "gfx/text.h"
#include "gfx/text_internal.h"
#include "gfx/text_layout_internal.h"

namespace {

using namespace textcmd;

// Margins come from the markup of a game's texts and may be any number;
// kept within the "no margin" stand-in of 999999 pixels either way, the
// sums and differences of margins and positions cannot overflow.
constexpr int64_t kMarginLimit = 999999;
int32_t clamp_margin(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, -kMarginLimit, kMarginLimit));
}

// Applies a valid tag to the layout state and emits its commands.
void emit_tag(const MarkupTag& tag, TextRenderState& st, std::string& out, int& lineheight,
              int wide) {
  const std::string& c = tag.code;
  int32_t n = tag.number;
  if (c == "F") {
    Font* font = n == -1 ? st.initial_font : fonts[n];
    if (font) {
      st.font = font;
      lineheight = std::max(lineheight, font->line_h);
    }
    append_font(out, n);
  } else if (c == "K") {
    st.fgcolor = n >= 0 ? n : st.initial_fgcolor;
    append_field(out, kFgColor, st.fgcolor);
    append_colors_changed(out);
  } else if (c == "KI") {
    st.fgcolor = st.initial_fgcolor = n;
    append_field(out, kFgColor, n);
    append_field(out, kInitialFgColor, n);
    append_colors_changed(out);
  } else if (c == "KB") {
    if (n >= 0) {
      st.bgcolor = n;
      st.not_transparent = -1;
    } else {
      st.bgcolor = st.initial_bgcolor;
      st.not_transparent = st.initial_not_transparent;
    }
    append_field(out, kBgColor, st.bgcolor);
    append_field(out, kNotTransparent, st.not_transparent);
    append_colors_changed(out);
  } else if (c == "KP") {
    append_palette(out, n);
  } else if (c == "LM") {
    st.leftmargin = clamp_margin(n);
    append_field(out, kLeftMargin, st.leftmargin);
  } else if (c == "RM") {
    st.rightmargin = clamp_margin(int64_t{wide} - n);
    append_field(out, kRightMargin, st.rightmargin);
  }
}

// Where a line may be cut: a space, and everything as it stood there.
struct BreakPoint {
  bool have = false;
  int index = 0;         // the space
  int x = 0;             // x before the space
  int x_after = 0;       // x after it
  size_t outlen = 0;
  int lineheight = 0;
  TextRenderState state;
};

}  // namespace

LaidOutLine layout_line(const std::string& text, int endchar, TextRenderState& st, int wide,
                        bool withtags, bool withnewlines, bool recordpos) {
  LaidOutLine result;
  std::string& out = result.line;
  if (st.rightmargin == INT32_MAX) st.rightmargin = 999999;
  int lineheight = st.font ? st.font->line_h : 0;
  const int len = int(text.size());
  int i = st.charnum;
  int x = st.x;
  int drawn = 0;             // characters this line emitted
  bool newline_ended = false;
  BreakPoint brk;
  bool endseen = false;
  size_t end_out = 0;

  while (true) {
    if (!endseen && i >= endchar) {
      endseen = true;
      end_out = out.size();
    }
    if (i >= len) break;
    unsigned char ch = (unsigned char)text[i];
    if (ch == 10 && withnewlines) {
      result.ender = i;
      newline_ended = true;
      i++;
      break;
    }
    if (ch == 8 && i + 1 < len && text[i + 1] == '{') {
      size_t close = text.find('}', size_t(i) + 2);
      if (close != std::string::npos) {
        i = int(close) + 1;
        if (recordpos) append_field(out, kCharnum, i);
        continue;
      }
    }
    if (is_command_byte(ch)) {
      i++;
      if (recordpos) append_field(out, kCharnum, i);
      continue;
    }
    if (ch == '$' && withtags && i + 1 < len && text[i + 1] == '{') {
      MarkupTag tag;
      if (read_markup_tag(text, size_t(i), tag, true) == TagKind::kValid) {
        emit_tag(tag, st, out, lineheight, wide);
        i = int(tag.end);
        if (recordpos) append_field(out, kCharnum, i);
        continue;
      }
    }
    if (!st.font) break;   // nothing can be measured without a font
    int advance = st.font->w[ch];
    if (ch == ' ') brk = BreakPoint{true, i, x, x + advance, out.size(), lineheight, st};
    int newx = x + advance;
    if (int64_t{newx} > int64_t{st.startx} + st.rightmargin) {
      const int64_t available = int64_t{st.rightmargin} - st.leftmargin;
      if (brk.have && int64_t{newx} - brk.x_after < int64_t{available} * 3 / 5) {
        // Cut at the space, which is consumed; what followed it goes to the
        // next line, so the state goes back to how it stood there.
        out.resize(brk.outlen);
        x = brk.x;
        lineheight = brk.lineheight;
        st = brk.state;
        result.ender = brk.index;
        i = brk.index + 1;
        break;
      }
      if (drawn > 0) break;   // the character starts the next line
      // A line always takes at least one character.
      out += char(ch);
      x = newx;
      i++;
      break;
    }
    out += char(ch);
    x = newx;
    drawn++;
    i++;
  }

  // Characters at and after endchar took part in breaking, but are not drawn.
  if (endseen && end_out < out.size()) out.resize(end_out);
  result.width = x;
  result.height = lineheight;
  append_field(out, kX, newline_ended ? st.startx : clamp_margin(int64_t{st.startx} + st.leftmargin));
  append_field(out, kCharnum, i);
  return result;
}

std::string layout_line_fragment(const std::string& text, int endchar, TextRenderState& state,
                                 int& linewidth, int& lineheight, int wide, bool withtags,
                                 bool withnewlines, bool recordpos) {
  LaidOutLine line = layout_line(text, endchar, state, wide, withtags, withnewlines, recordpos);
  linewidth = line.width;
  lineheight = line.height;
  return std::move(line.line);
}
