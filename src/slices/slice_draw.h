// Drawing a slice tree onto a video page: lay the tree out, then draw it
// from the top down, each slice before its children and earlier siblings
// before later ones, clipping children where a slice asks for it. Also the
// visibility tests of hit-testing code, the slice colour codes, and
// recolouring a subtree.
#pragma once
#include <cstdint>

#include "core/timers.h"

struct Slice;
struct DrawOptions;

// ---- Module state ----------------------------------------------------------

// The show-templates switch (0 normally; the slice editor sets it while it
// shows template slices). While off, template slices and their subtrees are
// skipped by drawing, layout, motion, searches and recolouring.
extern uint8_t show_templates;
// The slice whose own Draw is timed (null normally; the slice editor picks
// it), and the stopwatch that accumulates that time, one sample per
// DrawSlice (0 when the slice was not drawn).
extern Slice* timed_slice;
extern Stopwatch timed_slice_stopwatch;
// Draw operations performed; read and reset by the whole-screen drawing and
// the frame profiler.
extern int32_t num_drawn_slices;

// ---- Drawing ------------------------------------------------------------------

// Lays out (with auto-sorting) and draws a tree onto video page `page`. The
// top slice is drawn even when it is a template; a null slice draws nothing.
void DrawSlice(Slice* slice, int page);
// Draws one slice and, through its ChildDraw, its subtree, without layout.
void DrawSliceRecurse(Slice* slice, int page);
// The default ChildDraw: the visible children in order, clipped to the
// padded area when Clip is set.
void DefaultChildDraw(Slice* slice, int page);
// Draws slice as if it were the only child of a root at (x, y) of the given
// size, then puts it back where it was. With ignore_offset its X and Y count
// as 0 during the draw.
void drawsliceat(Slice* slice, int32_t x, int32_t y, int32_t width, int32_t height, int page,
                 bool ignore_offset);

// The blending settings of a Sprite or Map slice, or null (reported when
// show_error is set).
DrawOptions* slicedrawopts(Slice* slice, bool show_error = true);

// ---- Visibility ------------------------------------------------------------------

// -1 when the slice or an ancestor is hidden or a hidden template, else 0.
int SliceIsInvisible(Slice* slice);
// As SliceIsInvisible, and -1 also when a clipping ancestor's rectangle does
// not overlap the slice (screen positions as they are, not refreshed).
int SliceIsInvisibleOrClipped(Slice* slice);

// ---- Colours ------------------------------------------------------------------------

// The palette index of a slice colour code (0..255 palette entries, down to
// lowest_color_code UI colours, gfx/palette.h). With flash, the flashing UI
// colour codes show the colour before them on even ticks.
int32_t colorcode_to_index(int32_t code, bool flash = true);
// In slice's subtree (following only visible, non-template children), sets
// every colour equal to old1, old2 or old3 to new_colour, in the slices whose
// Lookup is `lookup` (every slice when lookup is 0).
void RecolorSliceTree(Slice* slice, int32_t new_colour, int32_t old1, int32_t old2 = -9999999,
                      int32_t old3 = -9999999, int32_t lookup = 0);
