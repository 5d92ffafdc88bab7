// frame_draw and its variants: placing a draw and choosing between the 8-bit
// blitters and the back end's Surface copy.
#include <algorithm>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_debug.h"
#include "core/needs_menus.h"
#include "gfx/blit.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/surface.h"

namespace {

constexpr int kTimerScaled = 3;
constexpr int kTimerBlended = 4;

// An 8-bit Surface doesn't count, so such Frames still take the 8-bit path.
bool is_32bit(const Frame* f) { return f->surf && f->surf->format == SURFACE_32BIT; }

// Clips the draw to dest's clip rectangle and hands the blitters inclusive end coordinates, so
// endx equal to startx still means one column.
void draw_8bit(Frame* src, Palette16* pal16, int32_t x, int32_t y, bool trans, Frame* dest,
               DrawOptions* opts) {
  const int32_t scale = opts ? opts->scale : 1;
  const ClipState& cs = get_clip_state(dest);
  if (scale == 1) {
    const int32_t startx = std::max(x, cs.clipl);
    const int32_t starty = std::max(y, cs.clipt);
    const int32_t endx = std::min(x + src->w - 1, cs.clipr);
    const int32_t endy = std::min(y + src->h - 1, cs.clipb);
    if (endx < startx || endy < starty) return;
    const int32_t pitch = src->surf ? src->surf->pitch : src->pitch;
    // Skips the source pixels cut off at the top and left: with x = -5, y = -2, a clip starting at
    // 0,0 and a pitch of 20, the blit starts at 2 * 20 + 5 = 45.
    const int32_t startoffset = (starty - y) * pitch + (startx - x);
    blitqnd(src, dest, pal16, startoffset, startx, starty, endx, endy, trans, opts);
    return;
  }
  // Any Surface refuses scaling here, an 8-bit one included.
  if (src->surf || dest->surf) {
    debug_at_level(errShowBug, "FRAME_DRAW_INTERNAL: 32-bit Frames don't support scale<>1");
    return;
  }
  // The unclipped x and y are passed along with the clipped bounds. At x = 10, a width of 8 and
  // scale 3, the last column is 10 - 1 + 24 = 33.
  const int32_t startx = std::max(x, cs.clipl);
  const int32_t starty = std::max(y, cs.clipt);
  const int32_t endx = std::min(x - 1 + src->w * scale, cs.clipr);
  const int32_t endy = std::min(y - 1 + src->h * scale, cs.clipb);
  blitqndscaled(src, dest, pal16, x, y, startx, starty, endx, endy, trans, opts);
}

void draw_surfaces(Frame* src, const RGBcolor* palette, Palette16* pal16, int32_t x, int32_t y,
                   bool trans, Frame* dest, DrawOptions* opts) {
  if (opts && opts->scale != 1) {
    debug_at_level(errShowBug, "FRAME_DRAW_INTERNAL: scale not supported with 32-bit Frames");
    return;
  }
  // 8-bit Frames without a Surface are described by wrappers for this call.
  Surface src_wrap, dest_wrap;
  // A result of 0 selects the wrapper on this stack frame, valid only until return; otherwise the
  // Frame's own Surface is used.
  Surface* src_surf = surface_wrap_frame(src, &src_wrap) == 0 ? &src_wrap : src->surf;
  Surface* dest_surf = surface_wrap_frame(dest, &dest_wrap) == 0 ? &dest_wrap : dest->surf;
  const ClipState& cs = get_clip_state(dest);
  // Clipping moves both top-left corners together: x = -5 with clipl = 0 reads from source column
  // 5 and writes at column 0. The far corners are the source's full extent and the clip edge, not
  // fitted to each other.
  const SurfaceRect srcrect{std::max(0, cs.clipl - x), std::max(0, cs.clipt - y), src->w - 1,
                            src->h - 1};
  const SurfaceRect destrect{std::max(x, cs.clipl), std::max(y, cs.clipt), cs.clipr, cs.clipb};
  // Written through the caller's pointer, which may be the shared def_drawoptions; hence the reset
  // after the copy.
  if (opts) opts->color_key0 = trans ? 1 : 0;
  if (gfx_surfaceCopy(&srcrect, src_surf, palette, pal16, &destrect, dest_surf, opts) != 0)
    debug("gfx_surfaceCopy error");
  def_drawoptions.color_key0 = 0;
}

void report_null_draw() {
  debug_at_level(errShowBug, "FRAME_DRAW: trying to draw from/to null frame");
}

}  // namespace

// Takes final coordinates, with no relative positions or Frame offset left to apply. One 32-bit
// side is enough to choose the Surface path.
void frame_draw_internal(Frame* src, const RGBcolor* palette, Palette16* pal16, int32_t x,
                         int32_t y, bool trans, Frame* dest, DrawOptions* opts) {
  if (!src || !dest) {
    report_null_draw();
    return;
  }
  // These stay 0 when their option is off; both stops run either way, even if a helper gave up
  // early.
  int timed_blend = 0;
  int timed_scale = 0;
  if (opts && opts->with_blending) timed_blend = draw_type_timer.start_if_idle(kTimerBlended);
  if (opts && opts->scale != 1) timed_scale = draw_type_timer.start_if_idle(kTimerScaled);

  if (is_32bit(src) || is_32bit(dest))
    draw_surfaces(src, palette, pal16, x, y, trans, dest, opts);
  else
    draw_8bit(src, pal16, x, y, trans, dest, opts);

  draw_type_timer.stop_if_in(timed_blend);
  draw_type_timer.stop_if_in(timed_scale);
}

void frame_draw_with_palette(Frame* src, const RGBcolor* palette, Palette16* pal16, int32_t x,
                             int32_t y, bool trans, Frame* dest, DrawOptions* opts) {
  // Checked here as well because the sizes and offset are read before frame_draw_internal runs.
  if (!src || !dest) {
    report_null_draw();
    return;
  }
  const int32_t scale = opts ? opts->scale : 1;
  // The offset is in source pixels, so it grows with the scale: 4 at scale 3 moves the draw by 12.
  x = resolve_rel_coord(x, dest->w, src->w) + scale * src->offset.x;
  y = resolve_rel_coord(y, dest->h, src->h) + scale * src->offset.y;
  frame_draw_internal(src, palette, pal16, x, y, trans, dest, opts);
}

void frame_draw(Frame* src, Palette16* pal16, int32_t x, int32_t y, bool trans, Frame* dest,
                DrawOptions* opts) {
  frame_draw_with_palette(src, draw_palette, pal16, x, y, trans, dest, opts);
}

// Gives inclusive bounds; a null rect means the whole size. A given rect never comes out inverted:
// for width 100, left 120 and right 150 both become 99.
void clip_rect_to_size(const SurfaceRect* rect, SurfaceRect& out, XYPair size) {
  if (!rect) {
    out = SurfaceRect{0, 0, size.w - 1, size.h - 1};
    return;
  }
  // The inner max keeps the upper limit from falling below 0, which std::clamp doesn't allow, when
  // the size is 0.
  out.left = std::clamp(rect->left, 0, std::max(0, size.w - 1));
  out.top = std::clamp(rect->top, 0, std::max(0, size.h - 1));
  out.right = std::max(out.left, std::min(rect->right, size.w - 1));
  out.bottom = std::max(out.top, std::min(rect->bottom, size.h - 1));
}
