// Text slices: record, setter, line and size updates, both drawing modes and
// the stored keys.
#include "slices/types/text_slice.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/strutil.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_search.h"
#include "slices/types/slice_io.h"

const std::string text_slice_keep_text = std::string{'\x01', '\xff'};

namespace {

// The plain mode's grid.
constexpr int32_t kCharWidth = 8;
constexpr int32_t kLineHeight = 10;
// The rendered mode's width without wrapping.
constexpr int32_t kNoWrapWidth = 999999999;
// Frame-time profiler category of Text drawing.
constexpr int kTimerTextDraw = 3;
// UI colours (uilook indices).
constexpr int kUiText = 13;
constexpr int kUiHighlightA = 7;          // and Highlight B after it
constexpr int kUiSelectedDisabled = 5;    // and its flash colour after it

// The palette index of the text colour; colour code 0 is UI colour "Text".
int32_t text_colour(const TextSliceData& dat) {
  return colorcode_to_index(dat.col != 0 ? dat.col : -(kUiText + 1));
}

int32_t as_flag(int32_t value) { return value ? -1 : 0; }

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// v × 0.5 rounded to the nearest integer, halves to even.
int64_t half_to_even(int64_t v) {
  if ((v & 1) == 0) return v / 2;
  const int64_t lo = (v - 1) / 2;   // floor, v being odd
  return (lo % 2 == 0) ? lo : lo + 1;
}

TextSliceData* text_data_for(Slice* slice, const char* caller) {
  if (!slice) {
    debug(std::string(caller) + " null ptr");
    return nullptr;
  }
  if (slice->SliceType != slText) {
    report_slice_type_err(slice, slText);
    return nullptr;
  }
  auto* dat = static_cast<TextSliceData*>(slice->SliceData);
  if (!dat) debug(std::string(caller) + " null ptr");
  return dat;
}

// The operation slots only ever hold these operations for Text slices.
TextSliceData* op_data(Slice* slice) {
  return slice ? static_cast<TextSliceData*>(slice->SliceData) : nullptr;
}

// What FindTextSliceByText compares.
const std::string* text_of_slice(Slice* slice) {
  TextSliceData* dat = op_data(slice);
  return dat ? &dat->s : nullptr;
}

struct ReaderInstaller {
  ReaderInstaller() { set_text_slice_text_reader(text_of_slice); }
};
const ReaderInstaller reader_installer;

// Room to the right of the slice on the screen, at least 1.
int32_t room_on_screen(const Slice* slice) {
  const int64_t room = int64_t{get_resolution().x} - slice->ScreenX;
  return clamp32(std::max<int64_t>(room, 1));
}

// The plain mode's wrap width in characters.
int32_t wrap_chars(const Slice* slice) {
  if (slice->Width >= kCharWidth) return slice->Width / kCharWidth;
  const int32_t room = room_on_screen(slice);
  return room < 2 * kCharWidth ? 1 : room / kCharWidth;
}

// The font the rendered mode draws (and measures) with.
int rendered_font(const TextSliceData& dat) {
  int fontnum = dat.font;
  if (dat.outline && fontnum == 0) fontnum = 1;
  int last_loaded = -1;
  for (int i = 0; i < static_cast<int>(fonts.size()); ++i)
    if (fonts[i]) last_loaded = i;
  if (fontnum < 0 || fontnum > last_loaded) fontnum = 0;
  return fontnum;
}

// Lines shown by the plain mode, given the line window.
int32_t shown_lines(const TextSliceData& dat) {
  if (dat.line_limit >= 0 && dat.line_limit < dat.line_count) return dat.line_limit;
  return dat.line_count;
}

void update_plain_size(Slice* slice, TextSliceData& dat) {
  std::vector<std::string> lines;
  WrapTextSliceLines(slice, lines);
  slice->Height = clamp32(int64_t{shown_lines(dat)} * kLineHeight);
  if (!dat.wrap) slice->Width = textwidth(dat.s, 0);
}

// The text renderer in the global text colours, with markup and line feeds
// honoured, as the rendered size is measured.
void draw_rendered_text(const std::string& text, int32_t x, int32_t y, int page, int32_t wide,
                        int fontnum) {
  Frame* dest = vpage_frame(page);
  if (!dest) return;
  TextRenderState state;
  state.font = font_or_default(fontnum);
  if (!state.font) return;
  state.fgcolor = text_colors.fg;
  state.bgcolor = text_colors.bg;
  state.not_transparent = text_colors.bg != 0 ? -1 : 0;
  render_text(dest, state, text, 999999, x, y, wide, true, true);
  palette16_unload(&state.localpal);
}

void draw_plain(Slice* slice, TextSliceData& dat, int32_t colour, int page) {
  std::vector<std::string> lines;
  WrapTextSliceLines(slice, lines);
  std::vector<int> starts;
  split_line_positions(dat.s, lines, starts, "\n");
  slice->Height = clamp32(int64_t{shown_lines(dat)} * kLineHeight);
  dat.insert_tog ^= 1;
  dat.first_line = std::max(dat.first_line, 0);
  int64_t last = static_cast<int64_t>(lines.size()) - 1;
  // Any negative limit shows every line, as the size counts them; a limit
  // below -1 must not hide lines that Height makes room for.
  if (dat.line_limit >= 0) last = std::min(last, int64_t{dat.first_line} + dat.line_limit - 1);

  const int32_t bg = colorcode_to_index(dat.bgcol);
  for (int64_t i = dat.first_line; i <= last; ++i) {
    const std::string& text = lines[static_cast<size_t>(i)];
    const int64_t text_w = static_cast<int64_t>(text.size()) * kCharWidth;
    int64_t xoff = 0;
    if (dat.row_align == 1) xoff = half_to_even(int64_t{slice->Width} - text_w);
    else if (dat.row_align == 2) xoff = int64_t{slice->Width} - text_w;
    const int64_t y = (i - dat.first_line) * kLineHeight;
    const int64_t x = int64_t{slice->ScreenX} + xoff;
    const int64_t top = int64_t{slice->ScreenY} + y;

    if (dat.show_insert) {
      const int64_t start = starts[static_cast<size_t>(i)];
      // The last line drawn also takes a cursor at the end of the text, or in
      // a later line hidden by the line window.
      const bool last_drawn = i == last;
      const int64_t end = last_drawn ? static_cast<int64_t>(dat.s.size()) + 1
                                     : static_cast<int64_t>(starts[static_cast<size_t>(i) + 1]);
      if (dat.insert >= start && dat.insert < end) {
        const int32_t side = dat.outline ? 9 : 8;
        rectangle(clamp32(x + (dat.insert - start) * kCharWidth), clamp32(top), side, side,
                  uilook[kUiHighlightA + dat.insert_tog], page);
      }
    }
    if (dat.outline) {
      edgeprint(text, clamp32(x), clamp32(top), colour, page);
    } else {
      textcolor(colour, bg);
      printstr(text, clamp32(x), clamp32(top), page);
    }
  }
}

}  // namespace

Slice* NewTextSlice(Slice* parent, const TextSliceData& dat) {
  // Also done at start-up; repeated here so that no link order can leave
  // searches without the reader once a Text slice exists.
  set_text_slice_text_reader(text_of_slice);
  Slice* slice = NewSlice(parent);
  slice->SliceType = slText;
  slice->SliceData = new TextSliceData(dat);
  slice->Draw = DrawTextSlice;
  slice->Dispose = DisposeTextSlice;
  slice->Clone = CloneTextSlice;
  slice->Save = SaveTextSlice;
  slice->Load = LoadTextSlice;
  slice->Width = textwidth(dat.s, 0);
  return slice;
}

TextSliceData* GetTextSliceData(Slice* slice) { return text_data_for(slice, "GetTextSliceData"); }

void ChangeTextSlice(Slice* slice, const std::string& text, int col, int outline, int wrap,
                     int bgcol, int row_align) {
  TextSliceData* dat = text_data_for(slice, "ChangeTextSlice");
  if (!dat) return;
  if (text != text_slice_keep_text) dat->s = text;
  if (col != -999) dat->col = col;
  if (outline != -2) dat->outline = as_flag(outline);
  if (wrap != -2) dat->wrap = as_flag(wrap);
  if (bgcol != -999) dat->bgcol = bgcol;
  if (row_align != 127) dat->row_align = static_cast<uint8_t>(row_align);
  UpdateTextSliceLines(slice);
}

int32_t text_slice_wrap_width(Slice* slice) {
  TextSliceData* dat = text_data_for(slice, "text_slice_wrap_width");
  if (!dat || !dat->wrap) return kNoWrapWidth;
  if (slice->Width >= kCharWidth) return slice->Width;
  return room_on_screen(slice);
}

void WrapTextSliceLines(Slice* slice, std::vector<std::string>& lines) {
  lines.clear();
  TextSliceData* dat = text_data_for(slice, "WrapTextSliceLines");
  if (!dat) return;
  if (dat->wrap)
    split(wordwrap(dat->s, wrap_chars(slice), "\n"), lines, "\n");
  else
    split(dat->s, lines, "\n");
  dat->line_count = static_cast<int32_t>(lines.size());
}

void UpdateTextSliceRenderedSize(Slice* slice) {
  TextSliceData* dat = text_data_for(slice, "UpdateTextSliceRenderedSize");
  if (!dat) return;
  // Measured in the font it is drawn in, so that the size covers the text.
  const XYPair size = textsize(dat->s, text_slice_wrap_width(slice), rendered_font(*dat));
  slice->Height = size.y;
  if (!dat->wrap) slice->Width = size.x;
}

void UpdateTextSliceLines(Slice* slice) {
  TextSliceData* dat = text_data_for(slice, "UpdateTextSliceLines");
  if (!dat) return;
  if (dat->use_render_text)
    UpdateTextSliceRenderedSize(slice);
  else
    update_plain_size(slice, *dat);
}

void DrawTextSlice(Slice* slice, int page) {
  TextSliceData* dat = op_data(slice);
  if (!dat) {
    debug("DrawTextSlice null ptr");
    return;
  }
  const int timed = slice_type_timer.start_if_idle(kTimerTextDraw);
  if (dat->use_render_text) {
    DrawTextSliceRendered(slice, page);
  } else {
    draw_plain(slice, *dat, text_colour(*dat), page);
  }
  slice_type_timer.stop_if_in(timed);
}

void DrawTextSliceRendered(Slice* slice, int page) {
  TextSliceData* dat = op_data(slice);
  if (!dat) {
    debug("DrawTextSliceRendered null ptr");
    return;
  }
  UpdateTextSliceRenderedSize(slice);
  const int fontnum = rendered_font(*dat);
  const int32_t wide = text_slice_wrap_width(slice);
  dat->insert_tog ^= 1;
  if (dat->show_insert) {
    TextCharPos cell;
    find_text_char_position(cell, dat->s, dat->insert, wide, fontnum, true, page);
    rectangle(clamp32(int64_t{slice->ScreenX} + cell.x), clamp32(int64_t{slice->ScreenY} + cell.y),
              cell.w, cell.h, uilook[kUiSelectedDisabled + dat->insert_tog], page);
  }
  textcolor(text_colour(*dat), colorcode_to_index(dat->bgcol));
  draw_rendered_text(dat->s, slice->ScreenX, slice->ScreenY, page, wide, fontnum);
}

void DisposeTextSlice(Slice* slice) {
  if (!slice) return;
  delete static_cast<TextSliceData*>(slice->SliceData);
  slice->SliceData = nullptr;
}

void CloneTextSlice(Slice* source, Slice* copy) {
  TextSliceData* from = op_data(source);
  TextSliceData* to = op_data(copy);
  if (!from || !to) {
    debug("CloneTextSlice null ptr");
    return;
  }
  to->s = from->s;
  to->col = from->col;
  to->outline = from->outline;
  to->wrap = from->wrap;
  to->bgcol = from->bgcol;
  to->row_align = from->row_align;
}

void SaveTextSlice(Slice* slice, Reload::Node* node) {
  TextSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("SaveTextSlice null ptr");
    return;
  }
  SavePropStr(node, "s", dat->s);
  if (dat->col != 0) SaveProp(node, "col", dat->col);
  if (dat->bgcol != 0) SaveProp(node, "bgcol", dat->bgcol);
  if (dat->outline) SavePropBool(node, "outline", true);
  if (dat->wrap) SavePropBool(node, "wrap", true);
  if (dat->row_align != 0) SaveProp(node, "row_align", dat->row_align);
}

void LoadTextSlice(Slice* slice, Reload::Node* node) {
  TextSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadTextSlice null ptr");
    return;
  }
  dat->s = LoadPropStr(node, "s", "");
  dat->col = static_cast<int32_t>(LoadProp(node, "col", 0));
  dat->bgcol = static_cast<int32_t>(LoadProp(node, "bgcol", 0));
  dat->outline = as_flag(LoadPropBool(node, "outline", false));
  dat->wrap = as_flag(LoadPropBool(node, "wrap", false));
  dat->row_align = static_cast<uint8_t>(LoadProp(node, "row_align", 0));
  UpdateTextSliceLines(slice);
}
