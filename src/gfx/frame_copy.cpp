// Copies of Frames and conversions between 8-bit Frames and Surfaces that
// need no drawing: duplicates, dropping a backing Surface, 32-bit Surfaces of
// Surface-backed Frames and smooth scaling.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/frame.h"
#include "gfx/frame_util.h"
#include "gfx/surface.h"

namespace {

// A compact copy (pitch = w) of one plane of f, or zeros with clr.
uint8_t* copy_plane(const uint8_t* plane, const Frame* f, bool clr) {
  const size_t w = static_cast<size_t>(f->w);
  uint8_t* out = frame_alloc_pixels(w * f->h, clr);
  if (!out || clr) return out;
  // Rows are copied singly because a view's pitch is wider than its w. For an 8 pixel wide view of
  // a 320 pixel wide Frame, row 3 goes from byte 960 to byte 24.
  for (int32_t y = 0; y < f->h; ++y)
    std::memcpy(out + y * w, plane + static_cast<size_t>(y) * f->pitch, w);
  return out;
}

Frame* duplicate_surface_frame(Frame* f, bool clr, bool addmask) {
  if (clr || addmask) {
    debug_at_level(errShowBug, "FRAME_DUPLICATE: clr/addmask unimplemented for Surfaces");
    return nullptr;
  }
  // The duplicate comes with one reference, and frame_with_surface takes a second. Dropping the
  // first leaves ret as the holder, and also frees the copy when ret could not be made.
  Surface* copy = surface_duplicate(f->surf);
  if (!copy) return nullptr;
  Frame* ret = frame_with_surface(copy);
  gfx_surfaceDestroy(&copy);  // ret holds its own reference
  if (ret) ret->offset = f->offset;
  return ret;
}

}  // namespace

Frame* frame_duplicate(Frame* f, bool clr, bool addmask) {
  if (!f) return nullptr;
  if (f->surf) return duplicate_surface_frame(f, clr, addmask);
  Frame* ret = frame_new_records(1);
  if (!ret) {
    debug_at_level(errShowError, "Could not create sprite frames, no memory");
    return nullptr;
  }
  ret->refcount = 1;
  // frame_freemem walks arraylen records, so this must be set before the failure path below can
  // run.
  ret->arraylen = 1;
  ret->w = f->w;
  ret->h = f->h;
  ret->offset = f->offset;
  ret->frameid = f->frameid;
  ret->defpal = f->defpal;
  ret->pitch = f->w;
  bool failed = false;
  // A plane the source lacks stays null and is no failure; only a failed allocation sets the flag.
  if (f->image) failed |= !(ret->image = copy_plane(f->image, f, clr));
  if (f->mask) failed |= !(ret->mask = copy_plane(f->mask, f, clr));
  // A source mask has already been copied and is kept. Otherwise the new mask is a copy of the
  // image, so pixels of colour 0 become transparent and the others opaque; with clr it is all
  // zeros.
  if (addmask && !ret->mask && !failed) {
    if (!ret->image) {
      debug_at_level(errError, "FRAME_ADD_MASK:  NULL Frame.image");
    } else {
      const size_t bytes = static_cast<size_t>(ret->w) * ret->h;
      ret->mask = frame_alloc_pixels(bytes, clr);
      if (!ret->mask)
        failed = true;
      else if (!clr)
        std::memcpy(ret->mask, ret->image, bytes);
    }
  }
  if (failed) {
    debug_at_level(errShowError, "Could not allocate sprite frames/surfaces");
    frame_freemem(ret);
    return nullptr;
  }
  return ret;
}

void frame_drop_surface(Frame* f) {
  if (!f || !f->surf) return;
  // Pixels already present in image are kept, and only the Surface is released.
  if (!f->image) {
    Surface* s = f->surf;
    const size_t bytes = static_cast<size_t>(f->pitch) * f->h;
    if (s->format == SURFACE_8BIT) {
      f->image = frame_alloc_pixels(bytes, false);
      if (f->image) std::memcpy(f->image, s->pixels8(), bytes);
      if (s->mask) {
        f->mask = frame_alloc_pixels(bytes, false);
        if (f->mask) std::memcpy(f->mask, s->mask, bytes);
      }
    } else {
      // 32-bit colours are not matched back to palette indices: the image becomes all index 0.
      f->image = frame_alloc_pixels(bytes, true);
    }
  }
  gfx_surfaceDestroy(&f->surf);
}

void frame_convert_to_32bit(Frame* f, const RGBcolor* palette) {
  if (!f) return;
  if (f->flags & FRAME_CACHED) {
    debugc(errShowBug, "FRAME_CONVERT_TO_32BIT: refusing to clobber cached Frame");
    return;
  }
  if (f->surf) {
    debug("frame_to_surface32 called on a Surface-backed Frame");
    if (f->surf->format != SURFACE_32BIT)
      showbug("Converting Frame w/ 8bit Surface to 32bit Surface unimplemented");
    return;
  }
  // The Surface is made before the old pixels are freed, so a failure leaves f as it was. Its one
  // reference then passes to f.
  Surface* s = frame_to_new_surface32(f, palette, nullptr);
  if (!s) return;
  std::free(f->image);   // Frame pixels are malloc-allocated
  std::free(f->mask);
  f->image = nullptr;
  f->mask = nullptr;
  f->surf = s;
}

Surface* frame_to_surface32(Frame* f, const RGBcolor* palette, Palette16* pal16) {
  if (!f) return nullptr;
  if (!f->surf) return frame_to_new_surface32(f, palette, pal16);
  debug("frame_to_surface32 called on a Surface-backed Frame");
  if (f->surf->format != SURFACE_32BIT) {
    debug_at_level(errShowBug, "Converting Frame w/ 8bit Surface to 32bit Surface unimplemented");
    return nullptr;
  }
  // Both successful paths hand out a reference of the caller's own, so the caller releases the
  // result the same way whether it is shared or new.
  return gfx_surfaceReference(f->surf);
}

Frame* frame_scaled32(Frame* f, int32_t w, int32_t h, const RGBcolor* palette, Palette16* pal16) {
  Surface* src = frame_to_surface32(f, palette, pal16);
  if (!src) return nullptr;
  Surface* scaled = surface_scale(src, w, h);
  // This drops only our reference: a Surface borrowed from f lives on, while a temporary one is
  // freed.
  gfx_surfaceDestroy(&src);
  if (!scaled) return nullptr;
  Frame* ret = frame_with_surface(scaled);
  gfx_surfaceDestroy(&scaled);
  return ret;
}
