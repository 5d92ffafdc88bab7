// Drawing Frames onto Frames: frame_draw and its variants place the source,
// frame_draw_internal chooses between the 8-bit blitters and the back end's
// Surface copy, and blitqnd / blitqndscaled do the pixel work on palette
// indices (colour-0 or mask transparency, 16-colour palettes, integer
// scaling, mask copying, and translucent drawing matched back to the palette).
//
// Every draw clips to the calling thread's clip rectangle (gfx/clip.h) for
// its destination. A refused draw (bad arguments, reported at level 8) leaves
// the destination untouched; no draw changes its source.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_gfx.h"
#include "core/xypair.h"
#include "gfx/drawopts.h"

struct SurfaceRect;

// Draws src onto dest at (x, y), which may be relative-position codes
// (resolved against dest's and src's sizes); opts.scale times src's offset is
// then added. pal16 (optional) remaps the source's colours; with trans,
// transparent pixels (mask 0, or colour 0 without a mask) are skipped. The
// draw palette is used for colour conversion.
void frame_draw(Frame* src, Palette16* pal16, int32_t x, int32_t y, bool trans, Frame* dest,
                DrawOptions* opts = &def_drawoptions);
// The same onto video page `page`.
void frame_draw_to_page(Frame* src, Palette16* pal16, int32_t x, int32_t y, bool trans,
                        int32_t page, DrawOptions* opts = &def_drawoptions);
// The same with an explicit 256-colour palette for Surface draws; the 8-bit
// blitters always take colours from the draw palette.
void frame_draw_with_palette(Frame* src, const RGBcolor* palette, Palette16* pal16, int32_t x,
                             int32_t y, bool trans, Frame* dest,
                             DrawOptions* opts = &def_drawoptions);
// The core, with x and y already final.
void frame_draw_internal(Frame* src, const RGBcolor* palette, Palette16* pal16, int32_t x,
                         int32_t y, bool trans, Frame* dest, DrawOptions* opts);

// Page srcpage drawn opaquely onto page destpage at the origin.
void copy_between_pages(int32_t srcpage, int32_t destpage);

// The 8-bit blitters. The destination rectangle (inclusive) is already
// clipped; startoffset is the index in src's rows of the pixel that lands at
// (startx, starty); blitqndscaled takes the unclipped draw position (x, y).
void blitqnd(Frame* src, Frame* dest, Palette16* pal16, int32_t startoffset, int32_t startx,
             int32_t starty, int32_t endx, int32_t endy, bool trans, const DrawOptions* opts);
void blitqndscaled(Frame* src, Frame* dest, Palette16* pal16, int32_t x, int32_t y,
                   int32_t startx, int32_t starty, int32_t endx, int32_t endy, bool trans,
                   const DrawOptions* opts);

// A map position in pixels as a screen position, relative to the camera. On
// a wrapping map (wrap = 1) the nearer copy of the position is taken. With
// margin -1 the result is always true, else whether the screen position is
// within (-20 - margin, -20 - margin) .. (page size + margin) (right and
// bottom exclusive).
bool framewrap_map_to_screen(int32_t mapx, int32_t mapy, XYPair& screenpos, int32_t mapwidth,
                             int32_t mapheight, int32_t wrap, int32_t margin);

// Text on a video page through the text renderer, without markup: wide is
// the wrap width, withnewlines makes character 10 end a line. colour -1: the
// global text colours (text_colors).
void wrapped_text_draw(const std::string& text, int32_t x, int32_t y, int32_t colour,
                       int32_t page, int32_t wide, bool withnewlines, int32_t font);

// rect (inclusive; null = the whole area) clamped into an area of `size`.
void clip_rect_to_size(const SurfaceRect* rect, SurfaceRect& out, XYPair size);
