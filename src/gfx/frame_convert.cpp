// Frames made by drawing: an 8-bit Frame into a new 32-bit Surface, a Frame
// array resized onto new Frames, and the placeholder image.
#include "core/needs_gamedata.h"   // uilook
#include "core/needs_menus.h"      // resolve_rel_coord
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/frame_util.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/surface.h"

// Makes new Frames and Surfaces by drawing existing Frames onto them. The 32-bit conversion wraps
// a fresh Surface in a temporary Frame, because the drawing routine takes a Frame as its target.
// Resizing allocates a whole new array and draws the old frames over a background one by one,
// leaving the source untouched.
Surface* frame_to_new_surface32(Frame* f, const RGBcolor* palette, Palette16* pal16) {
  if (!f) return nullptr;
  Surface* surf = nullptr;
  if (gfx_surfaceCreate(f->w, f->h, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &surf) != 0 || !surf)
    return nullptr;
  Frame* target = frame_with_surface(surf);
  if (!target) {
    gfx_surfaceDestroy(&surf);
    return nullptr;
  }
  DrawOptions opts;
  DrawOptions_constructor(opts, 1);
  const bool masked = f->mask != nullptr;
  opts.write_mask = masked;
  frame_draw_internal(f, palette, pal16, f->offset.x, f->offset.y, masked, target, &opts);
  // target holds a reference of its own to surf, so unloading it leaves the one from
  // gfx_surfaceCreate for the caller.
  frame_unload(&target);
  return surf;
}

Frame* frame_resized(Frame* f, int32_t w, int32_t h, int32_t shiftx, int32_t shifty,
                     int32_t bgcol) {
  if (!f) return nullptr;
  const bool is32 = f->surf && f->surf->format == SURFACE_32BIT;
  // The first frame decides for the whole array whether the result has masks or 32-bit Surfaces.
  // The pixels start uninitialised, so the background fill in the loop is needed.
  Frame* ret = frame_new(w, h, f->arraylen, false, f->mask != nullptr, is32);
  if (!ret) return nullptr;
  DrawOptions opts;
  DrawOptions_constructor(opts, 1);
  opts.write_mask = 1;
  for (int32_t i = 0; i < f->arraylen; ++i) {
    Frame* from = &f[i];
    Frame* to = &ret[i];
    if (to->surf)
      gfx_surfaceFill(frame_color_word(draw_palette[bgcol & 0xFF]), nullptr, to->surf);
    else
      frame_fill(to, bgcol);
    // The old offset goes into the draw position; the new frame's own offset stays (0, 0).
    const int32_t x = resolve_rel_coord(shiftx, w, from->w) + from->offset.x;
    const int32_t y = resolve_rel_coord(shifty, h, from->h) + from->offset.y;
    frame_draw_internal(from, draw_palette, nullptr, x, y, false, to, &opts);
    to->frameid = from->frameid;
  }
  return ret;
}

Frame* frame_new_placeholder(int32_t w, int32_t h) {
  Frame* f = frame_new(w, h, 1, true);
  if (!f) return nullptr;
  // The lines end at w - 1 and h - 1, the last column and row.
  drawline(f, 0, 0, w - 1, h - 1, uilook[3]);
  drawline(f, w - 1, 0, 0, h - 1, uilook[3]);
  return f;
}
