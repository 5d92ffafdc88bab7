// Text slices: a string of one or more lines, optionally word-wrapped at the
// slice's width and outlined, with an optional blinking insertion cursor.
//
// Two drawing modes. The plain mode lays lines out itself on a grid of
// 8-pixel columns and 10-pixel lines and can show a window of lines
// (first_line, line_limit), which text boxes and scrolling text use. The
// rendered mode hands the whole string to the text renderer (proportional
// fonts, markup) and takes its size from there. Either way the slice's
// height, and its width when it does not wrap, follow the text.
//
// ChangeTextSlice (the setter with keep values) is declared in
// core/needs_slices.h, which slices/slice.h includes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Slice;
namespace Reload {
struct Node;
}

// Booleans are -1 for true, 0 for false. Only s, col, bgcol, outline, wrap
// and row_align are stored in slice files.
struct TextSliceData {
  int32_t col = 0;              // colour code; 0 means UI colour 13 ("Text")
  int32_t bgcol = 0;            // colour code behind the plain mode's characters
  int32_t outline = 0;          // draw with the outlined font
  std::string s;                // the text; lines separated by line feeds
  std::string s_orig;           // s before insert codes were expanded; not drawn or stored
  int32_t wrap = 0;             // wrap at the slice's width
  uint8_t row_align = 0;        // plain mode: 0 left, 1 centre, 2 right
  int32_t use_render_text = 0;  // the rendered mode
  int32_t font = 0;             // rendered mode; 0 means font 1 when outlined, else 0
  int32_t insert = 0;           // cursor position, a character index into s
  int32_t show_insert = 0;      // draw the cursor
  int32_t insert_tog = 0;       // cursor blink phase, flipped on every draw
  int32_t first_line = 0;       // plain mode: first line shown
  int32_t line_limit = -1;      // plain mode: lines shown, negative all
  int32_t line_count = 0;       // plain mode: lines of the (wrapped) text

  friend bool operator==(const TextSliceData&, const TextSliceData&) = default;
};

// The text argument of ChangeTextSlice that keeps the current text: the two
// characters with codes 1 and 255.
extern const std::string text_slice_keep_text;

// A Text slice appended to parent (an orphan when null), its record a copy
// of dat; Width becomes the width of s in font 0, Height stays 0 until the
// lines are first updated or the slice is drawn.
Slice* NewTextSlice(Slice* parent, const TextSliceData& dat);

// The record of a Text slice; null (with the type error reported) for any
// other slice or null.
TextSliceData* GetTextSliceData(Slice* slice);

// Recomputes Height, and Width when not wrapping, from the text (and the
// plain mode's line_count). Run after every change of the text or settings.
void UpdateTextSliceLines(Slice* slice);
// The rendered mode's half of UpdateTextSliceLines.
void UpdateTextSliceRenderedSize(Slice* slice);
// The plain mode's lines: s wrapped at the width in characters when wrap is
// set, split at line feeds. Also sets line_count.
void WrapTextSliceLines(Slice* slice, std::vector<std::string>& lines);
// The wrap width in pixels: Width, or the room to the right of the slice on
// the screen when Width is below 8; 999999999 without wrap.
int32_t text_slice_wrap_width(Slice* slice);

// The per-slice operations. DrawTextSlice hands over to
// DrawTextSliceRendered in the rendered mode.
void DrawTextSlice(Slice* slice, int page);
void DrawTextSliceRendered(Slice* slice, int page);
void DisposeTextSlice(Slice* slice);
// Copies s, col, outline, wrap, bgcol and row_align; the copy is in the
// plain mode with the default font, cursor and line window.
void CloneTextSlice(Slice* source, Slice* copy);
void SaveTextSlice(Slice* slice, Reload::Node* node);
// Ends with UpdateTextSliceLines.
void LoadTextSlice(Slice* slice, Reload::Node* node);
