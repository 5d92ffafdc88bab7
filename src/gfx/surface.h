// Surfaces: the 8-bit or 32-bit pixel buffers of the display support layer.
// 32-bit video pages and images live in Surfaces; an 8-bit Frame may be
// backed by one. Everything outside this module reaches Surfaces through the
// Surface slots of the back-end function table (gfx/gfxio.h); the *_SW
// functions here are the software versions that set_gfxio_defaults installs
// there and that no back end replaces.
#pragma once
#include <cstdint>

#include "core/needs_gfx.h"
#include "gfx/gfxio.h"

constexpr int32_t SURFACE_8BIT = 0;    // one byte per pixel: a palette index
constexpr int32_t SURFACE_32BIT = 1;   // one word per pixel: blue, green, red, alpha bytes

// Usage hints: stored, never interpreted by the software Surfaces.
constexpr int32_t SURFACE_USAGE_FRAMEVIEW = 0;   // views of Frames
constexpr int32_t SURFACE_USAGE_GRAPHICS = 2;    // what the graphics layer always asks for

// The reference count written into a record just before it is freed.
constexpr int32_t SURFACE_FREED_MARK = -4321;
// The count of a temporary wrapper made by surface_wrap_frame.
constexpr int32_t SURFACE_WRAPPER_REFCOUNT = 999;

// The field order is shared with back ends built as separate libraries.
struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;      // in pixels, not bytes; == width when it owns its pixels
  int32_t refcount = 1;
  int32_t isview = 0;     // 1: does not own pixels/mask
  int32_t format = SURFACE_8BIT;
  int32_t usage = 0;
  Frame* base_frame = nullptr;   // view of an 8-bit Frame: that Frame, one reference
  Surface* base_surf = nullptr;  // view of a Surface: that Surface, one reference
  int32_t reserved = 0;
  void* pixels = nullptr;        // first pixel
  uint8_t* mask = nullptr;       // 8-bit only: 0 = transparent; null when none

  uint8_t* pixels8() const { return static_cast<uint8_t*>(pixels); }
  uint32_t* pixels32() const { return static_cast<uint32_t*>(pixels); }
  RGBcolor* colors32() const { return static_cast<RGBcolor*>(pixels); }
};

// ---- The software Surface operations (defaults of the gfx_surface* slots) ------------
// 0 on success, -1 on a bad argument. New Surfaces have one reference.

// A Surface owning zero-filled pixels.
int surfaceCreate_SW(int32_t width, int32_t height, int32_t format, int32_t usage,
                     Surface** out);
// A view of a rectangle of src (clipped to it); holds a reference to src.
int surfaceCreateView_SW(Surface* src, int32_t x, int32_t y, int32_t width, int32_t height,
                         Surface** out);
// A Surface over pixels the caller owns and keeps alive.
int surfaceCreatePixelsView(void* pixels, int32_t width, int32_t height, int32_t pitch,
                            int32_t format, Surface** out);
// A Surface that shows a Frame: a view of its Surface, or of its 8-bit buffers
// (holding a reference to the Frame; not in the live list).
int surfaceCreateFrameView_SW(Frame* frame, Surface** out);
// Drops the reference held in *surf and nulls it; -1 for a null address.
int surfaceDestroy_SW(Surface** surf);
// Copies pixels between Surfaces, with colour keying, palettes and blending
// as opts says. Rectangles are optional (null = whole Surface); palette is
// optional (256 entries; required for 8->32 and 32->8); pal16 is optional.
int surfaceCopy_SW(const SurfaceRect* srcrect, Surface* src, const RGBcolor* palette,
                   Palette16* pal16, const SurfaceRect* destrect, Surface* dest,
                   const DrawOptions* opts);
// ---- Utilities built on the table's Surface slots ---------------------------------------

// Same size, format and usage, copied pixels; null when creation fails.
Surface* surface_duplicate(Surface* src);
// Releases what *var holds and stores surf without taking a reference.
Surface* surface_assign(Surface** var, Surface* surf);
// Fills `record` (usually a local) to describe an 8-bit Frame's own buffers
// for one drawing call: refcount 999, not in the live list, no references.
// Returns 1 (and leaves record alone) when the Frame has its own Surface.
int surface_wrap_frame(Frame* frame, Surface* record);
// A 32-bit Surface from packed bytes: components 1 = grey, else R, G, B.
// Alpha 255. Null on failure.
Surface* surface32_from_bytes(const uint8_t* bytes, int width, int height, int components);
// A malloc'd buffer of width*height*(1 or 3) bytes (red only, or R, G, B);
// the caller free()s it. Null when surf is null or not 32-bit, or no memory.
uint8_t* surface32_to_bytes(const Surface* surf, int components);
// src (32-bit) resampled to width x height by area averaging; null on failure.
Surface* surface_scale(Surface* src, int width, int height);
// Logs the live Surfaces at error level 1; returns how many there are.
int dump_surfaces();
