// Turning the decoded planes into an image: chroma upsampling (centred or,
// as an Exif segment may say, co-sited) and YCbCr to RGB conversion.
#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/jpeg_decoder.h"

namespace {

uint8_t clip(int x) { return static_cast<uint8_t>(std::clamp(x, 0, 255)); }

// Doubles a plane across (when across) or down, in place.
bool double_plane(JpegComponent& c, bool across, bool cosited) {
  const int w = across ? c.width * 2 : c.width;
  const int h = across ? c.height : c.height * 2;
  std::vector<uint8_t> out;
  try {
    out.resize(static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (across) {
    for (int y = 0; y < c.height; ++y)
      jpeg_double_line(c.pixels.data() + static_cast<size_t>(y) * c.stride, 1, c.width,
                       out.data() + static_cast<size_t>(y) * w, 1, cosited);
  } else {
    for (int x = 0; x < c.width; ++x)
      jpeg_double_line(c.pixels.data() + x, c.stride, c.height, out.data() + x, w, cosited);
  }
  c.pixels = std::move(out);
  c.width = w;
  c.height = h;
  c.stride = w;
  return true;
}

// The converted image into ctx->rgb; an error code, or 0.
int convert(JpegDecoder* ctx) {
  for (int i = 0; i < ctx->ncomp; ++i) {
    JpegComponent& c = ctx->comp[i];
    while (c.width < ctx->width)
      if (!double_plane(c, true, ctx->cosited)) return UJ_OUT_OF_MEMORY;
    while (c.height < ctx->height)
      if (!double_plane(c, false, ctx->cosited)) return UJ_OUT_OF_MEMORY;
    if (c.width < ctx->width || c.height < ctx->height) return UJ_INTERNAL_ERROR;
  }
  const size_t w = static_cast<size_t>(ctx->width), h = static_cast<size_t>(ctx->height);
  try {
    ctx->rgb.resize(w * h * (ctx->ncomp == 3 ? 3 : 1));
  } catch (const std::bad_alloc&) {
    return UJ_OUT_OF_MEMORY;
  }
  uint8_t* out = ctx->rgb.data();
  if (ctx->ncomp == 3) {
    const JpegComponent &cy = ctx->comp[0], &ccb = ctx->comp[1], &ccr = ctx->comp[2];
    for (size_t y = 0; y < h; ++y) {
      const uint8_t* py = cy.pixels.data() + y * cy.stride;
      const uint8_t* pcb = ccb.pixels.data() + y * ccb.stride;
      const uint8_t* pcr = ccr.pixels.data() + y * ccr.stride;
      for (size_t x = 0; x < w; ++x) {
        const int luma = (py[x] << 8) + 128;
        const int cb = pcb[x] - 128, cr = pcr[x] - 128;
        *out++ = clip((luma + 359 * cr) >> 8);
        *out++ = clip((luma - 88 * cb - 183 * cr) >> 8);
        *out++ = clip((luma + 454 * cb) >> 8);
      }
    }
  } else {
    const JpegComponent& c = ctx->comp[0];
    for (size_t y = 0; y < h; ++y, out += w) std::memcpy(out, c.pixels.data() + y * c.stride, w);
  }
  return UJ_OK;
}

}  // namespace

void jpeg_double_line(const uint8_t* in, ptrdiff_t instep, int n, uint8_t* out,
                      ptrdiff_t outstep, bool cosited) {
  auto p = [&](int i) -> int { return in[i * instep]; };
  auto o = [&](int i, int v) { out[i * outstep] = clip(v); };
  if (!cosited) {
    o(0, (139 * p(0) - 11 * p(1) + 64) >> 7);
    o(1, (104 * p(0) + 27 * p(1) - 3 * p(2) + 64) >> 7);
    o(2, (28 * p(0) + 109 * p(1) - 9 * p(2) + 64) >> 7);
    for (int i = 0; i <= n - 4; ++i) {
      o(3 + 2 * i, (-9 * p(i) + 111 * p(i + 1) + 29 * p(i + 2) - 3 * p(i + 3) + 64) >> 7);
      o(4 + 2 * i, (-3 * p(i) + 29 * p(i + 1) + 111 * p(i + 2) - 9 * p(i + 3) + 64) >> 7);
    }
    o(2 * n - 3, (28 * p(n - 1) + 109 * p(n - 2) - 9 * p(n - 3) + 64) >> 7);
    o(2 * n - 2, (104 * p(n - 1) + 27 * p(n - 2) - 3 * p(n - 3) + 64) >> 7);
    o(2 * n - 1, (139 * p(n - 1) - 11 * p(n - 2) + 64) >> 7);
  } else {
    o(0, p(0));
    o(1, (8 * p(0) + 9 * p(1) - p(2) + 8) >> 4);
    o(2, p(1));
    for (int i = 0; i <= n - 4; ++i) {
      o(3 + 2 * i, (9 * (p(i + 1) + p(i + 2)) - p(i) - p(i + 3) + 8) >> 4);
      o(4 + 2 * i, p(i + 2));
    }
    o(2 * n - 3, (8 * p(n - 1) + 9 * p(n - 2) - p(n - 3) + 8) >> 4);
    o(2 * n - 2, p(n - 1));
    o(2 * n - 1, (17 * p(n - 1) - p(n - 2) + 8) >> 4);
  }
}

const uint8_t* ujGetImage(JpegDecoder* ctx, uint8_t* dest) {
  if (!ctx) {
    jpeg_set_last_error(UJ_NO_CONTEXT);
    return nullptr;
  }
  if (!ctx->decoded) {
    jpeg_set_last_error(UJ_NOT_DECODED);
    return nullptr;
  }
  if (ctx->rgb.empty()) {
    const int error = convert(ctx);
    if (error) {
      ctx->rgb.clear();
      jpeg_set_last_error(error);
      return nullptr;
    }
  }
  jpeg_set_last_error(UJ_OK);
  if (!dest) return ctx->rgb.data();
  std::memcpy(dest, ctx->rgb.data(), ctx->rgb.size());
  return dest;
}
