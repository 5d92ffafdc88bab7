// Filled rectangles: solid, dithered ("fuzzy") and translucent.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/errors.h"
#include "gfx/blit.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/primitives_internal.h"
#include "gfx/surface.h"

namespace {

// Row advances of the fuzzy pattern by fill percentage (0..50; above 50 the
// entry of 100 - percent). Each was picked so that the on-blocks of
// consecutive rows interleave evenly instead of lining up into stripes.
constexpr int32_t kFuzzyRowAdvance[51] = {
    50, 46, 42, 38, 38, 40, 41, 39, 26, 38, 30, 36, 42, 31, 39, 38, 41,
    26, 27, 28, 40, 35, 35, 31, 39, 50, 41, 30, 29, 28, 45, 37, 24, 43,
    23, 42, 21, 28, 11, 16, 20, 22, 18, 17, 19, 32, 17, 16, 15, 14, 50};

// SurfaceRect names its last column and row, so a rectangle at x 10 that is 5 wide becomes 10..14.
// Both sides must already be at least 1.
SurfaceRect inclusive(const RectType& r) {
  return SurfaceRect{r.x, r.y, r.x + r.wide - 1, r.y + r.high - 1};
}

}  // namespace

void rectangle(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  if (!fr) return;
  RectType r{x, y, w, h};
  int32_t skipx, skipy;
  clip_rect_to_frame(fr, r, skipx, skipy);
  if (r.wide < 1 || r.high < 1) return;
  if (fr->surf) {
    const SurfaceRect sr = inclusive(r);
    gfx_surfaceFill(static_cast<int32_t>(PixelWriter(fr).convert(colour)), &sr, fr->surf);
    return;
  }
  if (!fr->image) return;
  for (int32_t row = 0; row < r.high; ++row)
    std::memset(fr->image + int64_t(r.y + row) * fr->pitch + r.x, static_cast<uint8_t>(colour),
                size_t(r.wide));
}

void fuzzyrect(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour,
               int32_t percent, bool stationary, int32_t zoom, int32_t offset) {
  if (!fr) return;
  const PixelWriter out(fr);
  if (!out.ok()) {
    showbug("fuzzyrect: bad dest Frame");
    return;
  }
  RectType r{x, y, w, h};
  int32_t skipx, skipy;
  clip_rect_to_frame(fr, r, skipx, skipy);
  if (r.wide < 1 || r.high < 1) return;

  // 64-bit: the offset of a crawling pattern grows with the frame count.
  const int64_t ox = int64_t(stationary ? r.x : skipx) + offset;
  // A stationary pattern is anchored to the Frame's coordinates, so it stays put when the
  // rectangle moves; otherwise it counts from the rectangle's own corner, with the clipped-off
  // part skipped.
  const int64_t oy = int64_t(stationary ? r.y : skipy) + offset;
  // The clamp means 0 percent still draws a few pixels and 100 leaves a few out, and it keeps the
  // table index in 1..50.
  const int64_t p = std::clamp(percent, 1, 99);
  const int64_t z = std::max(zoom, 1);
  const int64_t advance = kFuzzyRowAdvance[percent <= 50 ? p : 100 - p];
  const int64_t colphase = ox % z;
  int64_t rowphase = oy % z;
  // The running sum for the row's first cell, with that cell's own p already added, modulo 100.
  // With percent 25, zoom 1 and ox and oy 0, the advance is 50, so row 0 starts at 25 + 50 = 75
  // and row 1 at 25.
  int64_t rowstart = ((ox / z + 1) * p + (oy / z + 1) * advance) % 100;
  const uint32_t value = out.convert(colour);

  for (int32_t row = 0; row < r.high; ++row) {
    // A remainder below p means that adding p has just passed 100, so the 100 is put back and the
    // first cell is on. In the example, row 0 lights columns 1, 5, 9 and row 1 columns 3, 7, 11.
    int64_t acc = rowstart < p ? rowstart + 100 : rowstart;
    if (++rowphase == z) {
      rowphase = 0;
      rowstart = (rowstart + advance) % 100;
    }
    bool on = acc > 99;
    if (on) acc -= 100;
    // The left edge can cut through a cell: with zoom 4 and ox 6, only 2 pixels of the first cell
    // remain.
    int64_t countdown = z - colphase;
    const int32_t py = r.y + row;
    for (int32_t col = 0; col < r.wide; ++col) {
      if (on) out.put_unchecked(r.x + col, py, value);
      if (countdown == 1) {
        acc += p;
        on = acc > 99;
        if (on) acc -= 100;
        countdown = z;
      } else {
        --countdown;
      }
    }
  }
}

void trans_rectangle(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, RGBcolor color,
                     double opacity) {
  if (!fr) return;
  RectType r{x, y, w, h};
  int32_t skipx, skipy;
  clip_rect_to_frame(fr, r, skipx, skipy);
  if (r.wide < 1 || r.high < 1) return;
  if (fr->surf) {
    if (fr->surf->format != SURFACE_32BIT) {
      debug_at_level(errShowBug, "TRANS_RECTANGLE: 8-bit Surface backed Frame not supported");
      return;
    }
    const SurfaceRect sr = inclusive(r);
    gfx_surfaceFillAlpha(color, opacity, &sr, fr->surf);
    return;
  }
  if (!fr->image) return;
  // Mixing 256 palette entries once is far cheaper than blending every pixel.
  int32_t identity[256];
  std::iota(identity, identity + 256, 0);
  Palette16* pal = palette16_new_from_indices(identity);
  if (!pal) return;
  palette16_mix_color(pal, rgb_packed(color), opacity, 0, 1.0);
  // The view is both source and target, so its pixels are remapped in place through the mixed
  // palette. The clip state is put back afterwards so that the caller's clipping survives.
  const ClipState saved = get_clip_state();
  Frame* view = frame_new_view(fr, r.x, r.y, r.wide, r.high);
  if (view) frame_draw(view, pal, 0, 0, false, view, &def_drawoptions);
  get_clip_state() = saved;
  frame_unload(&view);
  palette16_unload(&pal);
}
