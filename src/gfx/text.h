// Text layout, markup and rendering: every text the engine draws.
//
// A text is laid out one line at a time (wrapped at a width, with inline
// markup tags that change font, colours, 16-colour palette and margins) into
// a "laid-out line": a byte string of characters and embedded commands that
// the drawing step walks. Measuring, finding character positions and
// truncating use the same layout, so they agree with what is drawn.
//
// Markup tags: "${" + 1..4 letters + a strict integer + "}":
//   F n   font n (-1: the font the text started with)
//   K n   text colour n (negative: the initial colour); KI n also makes n initial
//   KB n  background colour n, background on (negative: initial background)
//   KP n  glyph colours from 16-colour palette n
//   LM n  left margin of the following wrapped lines; RM n right margin
// Anything else that starts with "${" is drawn literally.
//
// Positions and sizes may be relative-position codes (core/needs_menus.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_gfx.h"   // TextCharPos, find_text_char_position
#include "core/xypair.h"

struct Font;
struct Frame;
struct Palette16;
struct MenuState;

// The renderer's state. Callers set font and the colours; the renderer the
// rest. The state owns localpal (release it with palette16_unload when done).
struct TextRenderState {
  Font* font = nullptr;
  int32_t fgcolor = 0;          // palette index, or -1: the font palette's colour 1
  int32_t bgcolor = 0;
  int32_t not_transparent = 0;  // -1: glyph cells are filled with bgcolor
  Font* initial_font = nullptr; // restored by "${F-1}"
  int32_t leftmargin = 0;       // x of wrapped lines, from startx
  int32_t rightmargin = 0;      // widest x a line may reach, from startx
  int32_t x = 0;                // pen: x of the next glyph
  int32_t y = 0;                //      bottom of the current line
  int32_t startx = 0;           // where lines begin
  int32_t charnum = 0;          // next character of the text to lay out
  Palette16* localpal = nullptr;  // glyph colour numbers -> palette indices
  int32_t initial_fgcolor = 0;  // restored by "${K-1}"
  int32_t initial_bgcolor = 0;  // restored by "${KB-1}"
  int32_t initial_not_transparent = 0;
};

// The extent of a laid-out text.
struct TextSize {
  int32_t w = 0;        // widest line (x reached, from the text's left edge)
  int32_t h = 0;        // total height, from the font's y offset
  int32_t endchar = 0;  // index reached
  int32_t lastw = 0;    // x reached on the last line
  int32_t lasth = 0;    // height of the last line
  int32_t lines = 0;
  int32_t finalfont = 0;  // font number in force at the end (-1: not in the table)
};

// ---- Global text colours ------------------------------------------------------------

// The colours printstr (and draw_text_on_box with colour -1) draw with.
struct GlobalTextColors {
  int32_t fg = 15;
  int32_t bg = 0;
};
extern GlobalTextColors text_colors;
void textcolor(int fg, int bg);

// ---- Rendering -------------------------------------------------------------------------

// Draws text onto dest. Only characters before endchar are drawn (999999: all)
// but the whole text takes part in line breaking. wide is the wrap width (may
// be a relative size); withtags honours markup, withnewlines character 10.
void render_text(Frame* dest, TextRenderState& state, const std::string& text, int endchar,
                 int x, int y, int wide, bool withtags, bool withnewlines);

// Lays out the next line from state.charnum, applying its tags to state.
// linewidth gets the x reached, lineheight the line's height. With recordpos
// the line also records the character index after every skipped element, so
// that character positions can be followed through tags.
std::string layout_line_fragment(const std::string& text, int endchar, TextRenderState& state,
                                 int& linewidth, int& lineheight, int wide, bool withtags,
                                 bool withnewlines, bool recordpos = false);
// Walks a laid-out line, applying its commands to state and, when dest is set
// and visible, drawing font layer `layer` of each glyph.
void draw_line_fragment(Frame* dest, TextRenderState& state, int layer, const std::string& line,
                        bool visible);

// Rebuilds state.localpal from the font's palette (or from pal when given):
// colour 0 the background, colour 1 the text colour, the outline colour UI
// colour 14.
void build_text_palette(TextRenderState& state, Palette16* pal = nullptr);

// ---- Measuring and positions --------------------------------------------------------

// Lays text out without drawing; stops after maxlines lines, at the end of the
// text, or once a line starts at endchar.
void text_layout_measure(TextSize& size, const std::string& text, int endchar, int maxlines,
                         int wide, Font* font, bool withtags, bool withnewlines);
// Width and height of text in font fontnum (bad numbers: font 0), newlines
// honoured; wide is resolved against the width of page (-1: vpage).
XYPair textsize(const std::string& text, int wide = 999999, int fontnum = 0,
                bool withtags = true, int page = -1);
// Width of text without a wrap width.
int textwidth(const std::string& text, int fontnum = 0, bool withtags = true,
              bool withnewlines = true);
// find_text_char_position (TextCharPos&, text, charnum, wide, fontnum,
// withtags, page) is declared in core/needs_gfx.h.

// The character under point for text drawn with its top-left at origin.
void find_text_char_at_point(TextCharPos& pos, XYPair point, const std::string& text, int wide,
                             XYPair origin, int fontnum, bool withtags, bool withnewlines);

// ---- Drawing on video pages -----------------------------------------------------------

// The global text colours, background drawn when not 0; no wrapping, no
// newlines.
void printstr(const std::string& text, int x, int y, int page, bool withtags = false,
              int fontnum = 0);
// Font 1 (edged), transparent; also sets the global text colours to (colour, 0).
void edgeprint(const std::string& text, int x, int y, int colour, int page,
               bool withtags = false, bool withnewlines = false);
// Optionally a translucent box behind the text, then the text with newlines.
// colour -1: the global text colours.
void draw_text_on_box(const std::string& text, int x, int y, int colour, int page,
                      bool withbox = true, int wide = 999999, bool withtags = true,
                      int fontnum = 0);

// ---- Markup ------------------------------------------------------------------------------

// From pos (1-based) the next valid tag: true with pos at its "$" and tagend
// just after its "}".
bool next_markup_tag(const std::string& text, int& pos, int& tagend);
// The tag whose "{" is at bracepos (1-based): the position before its "}",
// or 0 when its inside is not letters followed by an integer.
int parse_markup_tag(const std::string& text, int bracepos, std::string& code, int32_t& number);
// Only the valid markup tags of text, concatenated.
std::string markup_tags_only(const std::string& text);
// Splits a relative-position code; a plain number gives (value, 0, 0, 1).
// clamp: 1 none, 2 into the page with the start edge winning, 3 end edge.
void decode_rel_pos(int32_t value, int32_t& offset, int32_t& anchor, int32_t& align,
                    int32_t& clamp);

// ---- Text helpers ---------------------------------------------------------------------

// Cut to maxwidth pixels keeping the start (text_truncate) or the end
// (text_truncate_width), optionally marking the cut with "...".
std::string text_truncate(const std::string& text, int maxwidth, int fontnum = 0,
                          bool withtags = true, bool ellipsis = true);
std::string text_truncate_width(const std::string& text, int maxwidth, int fontnum = 0,
                                bool withtags = true, bool ellipsis = true);
// Backquote pairs become colour markup: "`Z`" -> "${K<c>}Z${K-1}". colour -1:
// UI colour 3 or 4, alternating with the frame.
std::string ticks_to_key_markup(const std::string& text, int colour = -1);
std::string hilite(const std::string& text, int colour = -1);
// Select-by-typing highlight. highlight_pos is the 1-based position of the
// match (0 is stored back as 1); a non-zero override_pos replaces it first
// and selects the override colour (UI colour 8 instead of 5).
std::string highlight_typed_match(const std::string& text, const std::string& query,
                                  int32_t& highlight_pos, int32_t override_pos = 0);
// Index of the last non-empty string, -1 when all are empty.
int last_nonempty_line(const std::vector<std::string>& lines);
// The menu scrollbar drawn for a rectangle covering the whole page.
void draw_fullscreen_scrollbar(MenuState& state, int boxstyle, int page, int align = 0);

// The next free screenshot file name, without extension.
std::string next_screenshot_filename();
