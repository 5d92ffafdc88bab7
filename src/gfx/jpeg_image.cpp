// Turning the decoded planes into an image: chroma upsampling (centred or,
// as an Exif segment may say, co-sited) and YCbCr to RGB conversion.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "gfx/jpeg_decoder.h"

namespace {

uint8_t clip(int x) { return static_cast<uint8_t>(std::clamp(x, 0, 255)); }

// One output line of the vertical filter: out[x] = the clipped
// (sum of weight k x in_k[x] + round) >> shift over up to four input lines,
// all `n` samples wide; the same sums jpeg_double_line forms down a column.
// The taps' sums stay within 16 bits once 32 << shift is added (they lie
// between -3060 and 35764 at most), so the lines are filtered 16 bits a lane
// and the offset taken off after the shift.
void filter_line(uint8_t* out, int n, const uint8_t* const in[4], const int w[4], int round, int shift) {
  const uint8_t *a = in[0], *b = in[1], *c = in[2], *d = in[3];
  const uint16_t wa = static_cast<uint16_t>(w[0]), wb = static_cast<uint16_t>(w[1]),
                 wc = static_cast<uint16_t>(w[2]), wd = static_cast<uint16_t>(w[3]);
  const uint16_t bias = static_cast<uint16_t>(round + (32 << shift));
  for (int x = 0; x < n; ++x) {
    const uint16_t sum = static_cast<uint16_t>(wa * a[x] + wb * b[x] + wc * c[x] + wd * d[x] + bias);
    const int16_t v = static_cast<int16_t>((sum >> shift) - 32);
    out[x] = static_cast<uint8_t>(std::clamp<int16_t>(v, 0, 255));
  }
}

// The taps of output line o of jpeg_double_line's filter over n input
// lines: up to four (line, weight) pairs, or (with *copy) line[0] as it is.
int filter_taps(int o, int n, bool cosited, int line[4], int w[4], bool* copy) {
  int k = 0;
  auto tap = [&](int i, int weight) {
    line[k] = i;
    w[k++] = weight;
  };
  *copy = false;
  auto copy_of = [&](int i) {
    *copy = true;
    tap(i, 1);
  };
  if (!cosited) {
    if (o == 0) tap(0, 139), tap(1, -11);
    else if (o == 1) tap(0, 104), tap(1, 27), tap(2, -3);
    else if (o == 2) tap(0, 28), tap(1, 109), tap(2, -9);
    else if (o == 2 * n - 3) tap(n - 1, 28), tap(n - 2, 109), tap(n - 3, -9);
    else if (o == 2 * n - 2) tap(n - 1, 104), tap(n - 2, 27), tap(n - 3, -3);
    else if (o == 2 * n - 1) tap(n - 1, 139), tap(n - 2, -11);
    else if (o & 1) {
      const int i = (o - 3) / 2;
      tap(i, -9), tap(i + 1, 111), tap(i + 2, 29), tap(i + 3, -3);
    } else {
      const int i = (o - 4) / 2;
      tap(i, -3), tap(i + 1, 29), tap(i + 2, 111), tap(i + 3, -9);
    }
  } else {
    if (o == 0) copy_of(0);
    else if (o == 1) tap(0, 8), tap(1, 9), tap(2, -1);
    else if (o == 2) copy_of(1);
    else if (o == 2 * n - 3) tap(n - 1, 8), tap(n - 2, 9), tap(n - 3, -1);
    else if (o == 2 * n - 2) copy_of(n - 1);
    else if (o == 2 * n - 1) tap(n - 1, 17), tap(n - 2, -1);
    else if (o & 1) {
      const int i = (o - 3) / 2;
      tap(i + 1, 9), tap(i + 2, 9), tap(i, -1), tap(i + 3, -1);
    } else {
      copy_of((o - 4) / 2 + 2);
    }
  }
  return k;
}

// Output line o of the vertical filter over n lines, each `width` wide.
template <typename LineOf>
void filter_down_line(int o, int n, int width, bool cosited, LineOf line_of, uint8_t* out) {
  int lines[4], w[4];
  bool copy = false;
  const int k = filter_taps(o, n, cosited, lines, w, &copy);
  if (copy) {
    std::memcpy(out, line_of(lines[0]), static_cast<size_t>(width));
    return;
  }
  const uint8_t* in[4];
  for (int i = 0; i < 4; ++i) {
    in[i] = line_of(i < k ? lines[i] : lines[0]);
    if (i >= k) w[i] = 0;
  }
  if (cosited)
    filter_line(out, width, in, w, 8, 4);
  else
    filter_line(out, width, in, w, 64, 7);
}

// jpeg_double_line down every column of an n-line plane, a line at a time.
void double_down(const uint8_t* src, ptrdiff_t srcstride, int width, int n, uint8_t* dst,
                 ptrdiff_t dststride, bool cosited) {
  auto line_of = [&](int i) { return src + static_cast<ptrdiff_t>(i) * srcstride; };
  for (int o = 0; o < 2 * n; ++o)
    filter_down_line(o, n, width, cosited, line_of, dst + static_cast<ptrdiff_t>(o) * dststride);
}

// jpeg_double_line on one contiguous line (the filter's interior at speed).
void double_across(const uint8_t* p, int n, uint8_t* o, bool cosited) {
  if (n < 4) return jpeg_double_line(p, 1, n, o, 1, cosited);
  if (!cosited) {
    o[0] = clip((139 * p[0] - 11 * p[1] + 64) >> 7);
    o[1] = clip((104 * p[0] + 27 * p[1] - 3 * p[2] + 64) >> 7);
    o[2] = clip((28 * p[0] + 109 * p[1] - 9 * p[2] + 64) >> 7);
    for (int i = 0; i <= n - 4; ++i) {
      const int a = p[i], b = p[i + 1], c = p[i + 2], d = p[i + 3];
      o[3 + 2 * i] = clip((-9 * a + 111 * b + 29 * c - 3 * d + 64) >> 7);
      o[4 + 2 * i] = clip((-3 * a + 29 * b + 111 * c - 9 * d + 64) >> 7);
    }
    o[2 * n - 3] = clip((28 * p[n - 1] + 109 * p[n - 2] - 9 * p[n - 3] + 64) >> 7);
    o[2 * n - 2] = clip((104 * p[n - 1] + 27 * p[n - 2] - 3 * p[n - 3] + 64) >> 7);
    o[2 * n - 1] = clip((139 * p[n - 1] - 11 * p[n - 2] + 64) >> 7);
  } else {
    jpeg_double_line(p, 1, n, o, 1, true);
  }
}

// Doubles a plane across (when across) or down, into a new plane.
bool double_plane(JpegComponent& c, bool across, bool cosited) {
  const int w = across ? c.width * 2 : c.width;
  const int h = across ? c.height : c.height * 2;
  JpegBytes out;
  try {
    out.resize(static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (across) {
    for (int y = 0; y < c.height; ++y)
      double_across(c.pixels.data() + static_cast<size_t>(y) * c.stride, c.width,
                    out.data() + static_cast<size_t>(y) * w, cosited);
  } else {
    double_down(c.pixels.data(), c.stride, c.width, c.height, out.data(), w, cosited);
  }
  c.pixels = std::move(out);
  c.width = w;
  c.height = h;
  c.stride = w;
  return true;
}

// One line of YCbCr to RGB: clip((256 y + 128 + k x chroma) >> 8) for each
// channel. 256 y and any multiple of 256 x chroma shift down exactly, so
// with k split as 256 m + r only r x chroma (at most 20608 in magnitude)
// is left to the shift, and the whole sum fits 16-bit lanes:
//   R = y + cr + ((128 + 103 cr) >> 8)             (359 = 256 + 103)
//   G = y - cr + ((128 - 88 cb + 73 cr) >> 8)      (-183 = -256 + 73)
//   B = y + cb + ((128 + 198 cb) >> 8)             (454 = 256 + 198)
[[gnu::target_clones("avx2", "default")]] void ycc_line(const uint8_t* py, const uint8_t* pcb, const uint8_t* pcr, size_t n, uint8_t* out) {
  constexpr size_t kChunk = 64;
  uint8_t r[kChunk], g[kChunk], b[kChunk];
  for (size_t x0 = 0; x0 < n; x0 += kChunk) {
    const size_t m = std::min(kChunk, n - x0);
    for (size_t i = 0; i < m; ++i) {
      const int16_t y = py[x0 + i];
      const int16_t cb = static_cast<int16_t>(pcb[x0 + i] - 128);
      const int16_t cr = static_cast<int16_t>(pcr[x0 + i] - 128);
      const int16_t vr = static_cast<int16_t>(y + cr + static_cast<int16_t>((128 + 103 * cr) >> 8));
      const int16_t vg = static_cast<int16_t>(y - cr + static_cast<int16_t>((128 - 88 * cb + 73 * cr) >> 8));
      const int16_t vb = static_cast<int16_t>(y + cb + static_cast<int16_t>((128 + 198 * cb) >> 8));
      r[i] = static_cast<uint8_t>(std::clamp<int16_t>(vr, 0, 255));
      g[i] = static_cast<uint8_t>(std::clamp<int16_t>(vg, 0, 255));
      b[i] = static_cast<uint8_t>(std::clamp<int16_t>(vb, 0, 255));
    }
    uint8_t* o = out + 3 * x0;
    for (size_t i = 0; i < m; ++i, o += 3) {
      o[0] = r[i];
      o[1] = g[i];
      o[2] = b[i];
    }
  }
}

// A component's lines at the image's size, made one at a time when at most
// one doubling across and one down are needed: the same filters as
// double_plane, without planes of the doubled sizes.
class LineSource {
 public:
  LineSource(const JpegComponent& c, int width, int height, bool cosited)
      : c_(c), across_(c.width < width), down_(c.height < height), cosited_(cosited),
        w_(across_ ? c.width * 2 : c.width) {
    if (across_) ring_.resize(static_cast<size_t>(w_) * kRing);
    if (down_) line_.resize(static_cast<size_t>(w_));
  }
  static bool fits(const JpegComponent& c, int width, int height) {
    return c.width * 2 >= width && c.height * 2 >= height && c.width >= 3 && c.height >= 3;
  }
  const uint8_t* line(int y) {
    if (!down_) return source(y);
    filter_down_line(y, c_.height, w_, cosited_, [&](int i) { return source(i); }, line_.data());
    return line_.data();
  }

 private:
  static constexpr int kRing = 8;
  // Input line i, doubled across when it has to be.
  const uint8_t* source(int i) {
    const uint8_t* in = c_.pixels.data() + static_cast<size_t>(i) * c_.stride;
    if (!across_) return in;
    uint8_t* slot = ring_.data() + static_cast<size_t>(i % kRing) * w_;
    if (held_[i % kRing] != i) {
      double_across(in, c_.width, slot, cosited_);
      held_[i % kRing] = i;
    }
    return slot;
  }
  const JpegComponent& c_;
  bool across_, down_, cosited_;
  int w_;
  JpegBytes ring_, line_;
  int held_[kRing] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// The converted image into ctx->rgb; an error code, or 0.
int convert(JpegDecoder* ctx) {
  const size_t w = static_cast<size_t>(ctx->width), h = static_cast<size_t>(ctx->height);
  bool streamed = ctx->ncomp == 3;
  for (int i = 0; i < ctx->ncomp && streamed; ++i)
    streamed = LineSource::fits(ctx->comp[i], ctx->width, ctx->height);
  if (streamed) {
    try {
      ctx->rgb.resize(w * h * 3);
      LineSource y(ctx->comp[0], ctx->width, ctx->height, ctx->cosited);
      LineSource cb(ctx->comp[1], ctx->width, ctx->height, ctx->cosited);
      LineSource cr(ctx->comp[2], ctx->width, ctx->height, ctx->cosited);
      uint8_t* out = ctx->rgb.data();
      for (size_t row = 0; row < h; ++row, out += 3 * w) {
        const int r = static_cast<int>(row);
        ycc_line(y.line(r), cb.line(r), cr.line(r), w, out);
      }
    } catch (const std::bad_alloc&) {
      return UJ_OUT_OF_MEMORY;
    }
    return UJ_OK;
  }
  for (int i = 0; i < ctx->ncomp; ++i) {
    JpegComponent& c = ctx->comp[i];
    while (c.width < ctx->width)
      if (!double_plane(c, true, ctx->cosited)) return UJ_OUT_OF_MEMORY;
    while (c.height < ctx->height)
      if (!double_plane(c, false, ctx->cosited)) return UJ_OUT_OF_MEMORY;
    if (c.width < ctx->width || c.height < ctx->height) return UJ_INTERNAL_ERROR;
  }
  try {
    ctx->rgb.resize(w * h * (ctx->ncomp == 3 ? 3 : 1));
  } catch (const std::bad_alloc&) {
    return UJ_OUT_OF_MEMORY;
  }
  uint8_t* out = ctx->rgb.data();
  if (ctx->ncomp == 3) {
    const JpegComponent &cy = ctx->comp[0], &ccb = ctx->comp[1], &ccr = ctx->comp[2];
    for (size_t y = 0; y < h; ++y, out += 3 * w)
      ycc_line(cy.pixels.data() + y * cy.stride, ccb.pixels.data() + y * ccb.stride,
               ccr.pixels.data() + y * ccr.stride, w, out);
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
