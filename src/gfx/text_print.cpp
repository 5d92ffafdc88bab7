// Text on video pages: the global text colours and the printing calls that
// most screens use.
#include "core/needs_gamedata.h"
#include "core/needs_game.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/text_internal.h"
#include "gfx/text_pages.h"
#include "gfx/vpages.h"

GlobalTextColors text_colors;

namespace {

// Draws text on a page with a state made for the call.
void print_on_page(const std::string& text, int x, int y, int page, Font* font, int fg, int bg,
                   bool opaque, int wide, bool withtags, bool withnewlines) {
  Frame* dest = text_page_frame(page);
  if (!dest || !font) return;
  TextRenderState st;
  st.font = font;
  st.fgcolor = fg;
  st.bgcolor = bg;
  st.not_transparent = opaque ? -1 : 0;
  render_text(dest, st, text, 999999, x, y, wide, withtags, withnewlines);
  // render_text builds localpal in this state and releases only the copy it made for the front
  // layer, so this one must be released here.
  palette16_unload(&st.localpal);
}

}  // namespace

Frame* text_page_frame(int page) { return vpage_frame(page == -1 ? vpage : page); }

void textcolor(int fg, int bg) {
  text_colors.fg = fg;
  text_colors.bg = bg;
}

void printstr(const std::string& text, int x, int y, int page, bool withtags, int fontnum) {
  // Background 0 counts as none and leaves the glyphs transparent. Newlines do not end a line
  // here; byte 10 is laid out like other characters.
  print_on_page(text, x, y, page, font_or_default(fontnum), text_colors.fg, text_colors.bg,
                text_colors.bg != 0, INT32_MAX, withtags, false);
}

void edgeprint(const std::string& text, int x, int y, int colour, int page, bool withtags,
               bool withnewlines) {
  // This changes the global colours, so a later printstr also draws in this colour without a
  // background.
  textcolor(colour, 0);
  print_on_page(text, x, y, page, font_or_default(1), colour, 0, false, INT32_MAX, withtags,
                withnewlines);
}

void draw_text_on_box(const std::string& text, int x, int y, int colour, int page, bool withbox,
                      int wide, bool withtags, int fontnum) {
  Font* font = font_or_default(fontnum);
  Frame* dest = text_page_frame(page);
  if (!font || !dest) return;
  if (withbox) {
    // Measured with the font, width and tags of the drawing call below, so both break lines alike.
    // The height includes offset.y: two lines of 10 with an offset of 2 measure 22, and the
    // subtraction leaves 20.
    XYPair size = textsize(text, wide, fontnum, withtags, page);
    trans_rectangle(dest, x, y - font->offset.y, size.w, size.h - font->offset.y,
                    master_palette[uilook[0] & 255], 0.55);
  }
  int fg = colour, bg = 0;
  // Only -1 brings in the global background; other colours draw transparently.
  if (colour == -1) {
    fg = text_colors.fg;
    bg = text_colors.bg;
  }
  print_on_page(text, x, y, page, font, fg, bg, bg != 0, wide, withtags, true);
}

