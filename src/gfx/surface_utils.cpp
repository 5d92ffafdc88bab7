// Surface utilities on top of the table's Surface slots: the temporary
// wrapper of an 8-bit Frame, conversion from and to byte buffers,
// and area-averaging scaling.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "gfx/frame.h"
#include "gfx/surface.h"

Surface* surface_assign(Surface** var, Surface* surf) {
  if (*var) gfx_surfaceDestroy(var);
  *var = surf;
  return surf;
}

int surface_wrap_frame(Frame* frame, Surface* record) {
  if (frame->surf) return 1;
  *record = Surface{};
  record->width = frame->w;
  record->height = frame->h;
  record->pitch = frame->pitch;
  record->refcount = SURFACE_WRAPPER_REFCOUNT;
  record->isview = 1;
  record->format = SURFACE_8BIT;
  record->usage = SURFACE_USAGE_FRAMEVIEW;
  record->base_frame = frame;   // no reference: the wrapper lives for one call
  record->pixels = frame->image;
  record->mask = frame->mask;
  return 0;
}

Surface* surface32_from_bytes(const uint8_t* bytes, int width, int height, int components) {
  Surface* surf = nullptr;
  if (gfx_surfaceCreate(width, height, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &surf) != 0)
    return nullptr;
  for (int y = 0; y < height; y++) {
    RGBcolor* row = surf->colors32() + int64_t(y) * surf->pitch;
    for (int x = 0; x < width; x++) {
      RGBcolor& c = row[x];
      if (components == 1) {
        c.b = c.g = c.r = *bytes++;
      } else {
        c.r = bytes[0];
        c.g = bytes[1];
        c.b = bytes[2];
        bytes += 3;
      }
      c.a = 255;
    }
  }
  return surf;
}

uint8_t* surface32_to_bytes(const Surface* surf, int components) {
  if (!surf || surf->format != SURFACE_32BIT) return nullptr;
  size_t per = components == 1 ? 1 : 3;
  uint8_t* out = static_cast<uint8_t*>(
      std::malloc(std::max<size_t>(1, size_t(surf->width) * surf->height * per)));
  if (!out) return nullptr;
  uint8_t* p = out;
  for (int y = 0; y < surf->height; y++) {
    const RGBcolor* row = surf->colors32() + int64_t(y) * surf->pitch;
    for (int x = 0; x < surf->width; x++) {
      const RGBcolor c = row[x];
      if (per == 1) {
        *p++ = c.r;   // a grey image has equal channels
      } else {
        *p++ = c.r;
        *p++ = c.g;
        *p++ = c.b;
      }
    }
  }
  return out;
}

namespace {

// Resamples `count` source pixels, `stride` apart, into `outcount` pixels.
// Positions are in 1/4096 of a source pixel; each output pixel covers `step`
// units right after those of the previous one and averages what it covers.
void resample_line(const RGBcolor* in, int64_t in_stride, int count, RGBcolor* out,
                   int64_t out_stride, int outcount) {
  int64_t step = int64_t(count) * 4096 / outcount;
  if (step < 1) step = 1;   // more output pixels than units: each still covers one
  int64_t pos = 0;
  for (int k = 0; k < outcount; k++) {
    int64_t end = pos + step;
    uint64_t sb = 0, sg = 0, sr = 0;
    while (pos < end) {
      int64_t i = std::min<int64_t>(pos >> 12, count - 1);
      int64_t cell_end = std::min(end, (i + 1) << 12);
      if (cell_end <= pos) cell_end = end;   // past the last pixel: it repeats
      uint64_t cover = uint64_t(cell_end - pos);
      const RGBcolor& c = in[i * in_stride];
      sb += c.b * cover;
      sg += c.g * cover;
      sr += c.r * cover;
      pos = cell_end;
    }
    RGBcolor& o = out[k * out_stride];
    o.b = uint8_t(sb / uint64_t(step));
    o.g = uint8_t(sg / uint64_t(step));
    o.r = uint8_t(sr / uint64_t(step));
    o.a = 255;
  }
}

}  // namespace

Surface* surface_scale(Surface* src, int width, int height) {
  if (!src || src->format != SURFACE_32BIT) {
    debug_at_level(errShowBug, "surface_scale: input must be 32-bit Surface");
    return nullptr;
  }
  if (width <= 0 || height <= 0) {
    debug_at_level(errError, "surface_scale: invalid dest size " + std::to_string(width) + "*" +
                                 std::to_string(height) + " (src size " +
                                 std::to_string(src->width) + "*" + std::to_string(src->height) +
                                 ")");
    return nullptr;
  }
  if (src->width <= 0 || src->height <= 0) {
    debug_at_level(errError, "surface_scale: empty source Surface");
    return nullptr;
  }
  Surface* result = nullptr;
  Surface* middle = nullptr;
  if (gfx_surfaceCreate(width, height, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &result) != 0)
    return nullptr;
  if (gfx_surfaceCreate(width, src->height, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &middle) != 0) {
    gfx_surfaceDestroy(&result);
    return nullptr;
  }
  for (int y = 0; y < src->height; y++)
    resample_line(src->colors32() + int64_t(y) * src->pitch, 1, src->width,
                  middle->colors32() + int64_t(y) * middle->pitch, 1, width);
  for (int x = 0; x < width; x++)
    resample_line(middle->colors32() + x, middle->pitch, src->height, result->colors32() + x,
                  result->pitch, height);
  gfx_surfaceDestroy(&middle);
  return result;
}
