// The smooth zoom blitters. The smoothing pass works in place, left to right
// and top to bottom, so each pixel sees the changes already made before it.
#include "gfx/smoothzoom.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <cstdlib>
#include <string>

#include "core/errors.h"

namespace {

// Every source pixel (through `convert`) as `zoom` copies along each
// destination row, each finished row then copied to the zoom - 1 rows below.
template <typename Src, typename Dest, typename Convert>
void enlarge(const Src* src, Dest* dest, int w, int h, int destpitch, int zoom, Convert convert) {
  const size_t rowlen = static_cast<size_t>(w) * zoom;
  for (int y = 0; y < h; ++y) {
    Dest* row = dest + static_cast<size_t>(y) * zoom * destpitch;
    const Src* sp = src + static_cast<size_t>(y) * w;
    Dest* dp = row;
    for (int x = 0; x < w; ++x, dp += zoom) std::fill_n(dp, zoom, convert(sp[x]));
    for (int i = 1; i < zoom; ++i)
      std::memcpy(row + static_cast<size_t>(i) * destpitch, row, rowlen * sizeof(Dest));
  }
}

// Smooths row r: a pixel takes the value that both ends of one of its
// diagonals share, the up-right/down-left one first.
template <typename Pixel>
void smooth_row(Pixel* dest, int r, int width, int destpitch) {
  Pixel* above = dest + static_cast<size_t>(r - 1) * destpitch;
  Pixel* row = dest + static_cast<size_t>(r) * destpitch;
  Pixel* below = dest + static_cast<size_t>(r + 1) * destpitch;
  for (int k = 1; k <= width - 2; ++k) {
    if (above[k + 1] == below[k - 1])
      row[k] = above[k + 1];
    else if (above[k - 1] == below[k + 1])
      row[k] = above[k - 1];
  }
}

// The 32-bit destinations: every second row at zoom 2, else every row.
template <typename Pixel>
void smooth_32(Pixel* dest, int w, int h, int destpitch, int zoom) {
  const int width = w * zoom, last = h * zoom - 2;
  const int step = zoom == 2 ? 2 : 1;
  for (int r = 1; r <= last; r += step) smooth_row(dest, r, width, destpitch);
}

[[noreturn]] void assertion_failed(const char* condition) {
  debug_at_level(errDie, std::string("Assertion failed: ") + condition + " (blit)");
  std::abort();   // not reached: level 11 ends the program
}

// One stage of a staged enlargement, by the depths of its source and
// destination (8-bit intermediate stages when the source is 8-bit).
void stage(int srcbits, int destbits, const void* src, void* dest, int w, int h, int pitch,
           int zoom, int smooth, const RGBcolor* palette) {
  if (srcbits == 32)
    smoothzoomblit_32_to_32(static_cast<const uint32_t*>(src), static_cast<uint32_t*>(dest), w, h,
                            pitch, zoom, smooth);
  else if (destbits == 32)
    smoothzoomblit_8_to_32(static_cast<const uint8_t*>(src), static_cast<uint32_t*>(dest), w, h,
                           pitch, zoom, smooth, palette);
  else
    smoothzoomblit_8_to_8(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dest), w, h,
                          pitch, zoom, smooth);
}

}  // namespace

int multismoothblit(int srcbitdepth, int destbitdepth, const void* src, void* dest, int w, int h,
                    int destpitch, int zoom, int smooth, const RGBcolor* palette) {
  if (srcbitdepth == 32) {
    if (destbitdepth != 32) assertion_failed("destbitdepth == 32");
  } else if (srcbitdepth == 8) {
    if (destbitdepth != 8 && destbitdepth != 32) assertion_failed("destbitdepth == 8 || destbitdepth == 32");
  } else {
    assertion_failed("srcbitdepth == 8");
  }
  if (zoom < 4 || smooth == 0) return 0;

  // Stages: (factor into temp, or into dest as scratch first), then the rest.
  int scratch = 0, first = 0, last = 0, last_smooth = smooth;
  switch (zoom) {
    case 4: first = 2; last = 2; break;
    case 6: first = 3; last = 2; break;
    case 9: first = 3; last = 3; break;
    case 8: scratch = 2; first = 2; last = 2; break;
    case 12: scratch = 2; first = 3; last = 2; break;
    case 16: scratch = 2; first = 2; last = 4; last_smooth = 0; break;
    default: return 0;
  }
  const int g = (scratch ? scratch : 1) * first;   // the enlargement held in temp
  const size_t bytes = static_cast<size_t>(w) * h * (srcbitdepth / 8) * g * g;
  std::unique_ptr<uint8_t[]> temp(new (std::nothrow) uint8_t[bytes]);
  if (!temp) {
    debug_at_level(errFatalError, "multismoothblit: malloc failed");
    return 1;
  }
  const int inter = srcbitdepth;   // intermediate stages keep the source's depth
  const void* from = src;
  int fw = w, fh = h;
  if (scratch) {
    stage(srcbitdepth, inter, src, dest, w, h, scratch * w, scratch, smooth, palette);
    from = dest;
    fw = w * scratch;
    fh = h * scratch;
  }
  stage(inter, inter, from, temp.get(), fw, fh, fw * first, first, smooth, palette);
  stage(inter, destbitdepth, temp.get(), dest, w * g, h * g, destpitch, last, last_smooth, palette);
  return 1;
}

void smoothzoomblit_8_to_8(const uint8_t* src, uint8_t* dest, int w, int h, int destpitch,
                           int zoom, int smooth, const RGBcolor* palette) {
  if (multismoothblit(8, 8, src, dest, w, h, destpitch, zoom, smooth, palette)) return;
  if (zoom == 1) {
    for (int y = 0; y < h; ++y)
      std::memcpy(dest + static_cast<size_t>(y) * destpitch, src + static_cast<size_t>(y) * w, w);
  } else {
    enlarge(src, dest, w, h, destpitch, zoom, [](uint8_t v) { return v; });
  }
  if (smooth != 1 || zoom <= 1) return;
  const int width = w * zoom, last = h * zoom - 2;
  if (zoom == 3) {
    for (int r = 1; r <= last; ++r) smooth_row(dest, r, width, destpitch);
  } else {
    for (int r = zoom - 1; r <= last; r += zoom) smooth_row(dest, r, width, destpitch);
  }
}

void smoothzoomblit_8_to_32(const uint8_t* src, uint32_t* dest, int w, int h, int destpitch,
                            int zoom, int smooth, const RGBcolor* palette) {
  if (multismoothblit(8, 32, src, dest, w, h, destpitch, zoom, smooth, palette)) return;
  uint32_t colours[256];
  std::memcpy(colours, palette, sizeof colours);
  enlarge(src, dest, w, h, destpitch, zoom, [&](uint8_t v) { return colours[v]; });
  if (smooth == 1 && zoom > 1) smooth_32(dest, w, h, destpitch, zoom);
}

void smoothzoomblit_32_to_32(const uint32_t* src, uint32_t* dest, int w, int h, int destpitch,
                             int zoom, int smooth, const RGBcolor* palette) {
  if (multismoothblit(32, 32, src, dest, w, h, destpitch, zoom, smooth, palette)) return;
  enlarge(src, dest, w, h, destpitch, zoom, [](uint32_t v) { return v; });
  if (smooth == 1 && zoom > 1) smooth_32(dest, w, h, destpitch, zoom);
}
