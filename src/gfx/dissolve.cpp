// The eighteen dissolves. The reshaping kinds work on a private copy of the
// sprite that always has a mask, so that vanishing is only a matter of
// clearing mask bytes; the drawing kinds never copy pixels, they change the
// options, palette or size of one draw.
#include "gfx/dissolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/random.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/palette.h"

namespace {

// Nearest integer, halves to the even neighbour.
int64_t round_even(double v) { return std::llrint(v); }

// Pixel access on the working copy (a compact Frame: pitch == w) and on the
// source (possibly a view).
struct Pixels {
  uint8_t* image;
  uint8_t* mask;
  int32_t pitch;
  uint8_t& img(int32_t x, int32_t y) const { return image[int64_t(y) * pitch + x]; }
  uint8_t& msk(int32_t x, int32_t y) const { return mask[int64_t(y) * pitch + x]; }
  // Clears the mask byte but leaves the colour byte as it was, so a later step may still read that
  // pixel's colour.
  void vanish(int32_t x, int32_t y) const { msk(x, y) = 0; }
  void vanish_row(int32_t y, int32_t w) const { std::memset(&msk(0, y), 0, size_t(w)); }
  void copy_row(int32_t to, int32_t from, int32_t w) const {
    std::memmove(&img(0, to), &img(0, from), size_t(w));
    std::memmove(&msk(0, to), &msk(0, from), size_t(w));
  }
  void copy_pixel(int32_t tx, int32_t ty, int32_t fx, int32_t fy) const {
    img(tx, ty) = img(fx, fy);
    msk(tx, ty) = msk(fx, fy);
  }
};

void random_scatter(const Pixels& p, int32_t w, int32_t h, int32_t tlength, int32_t t) {
  // The threshold grows with t against the 2^20 possible values of seed >> 12. The 0.5 carries it
  // past the top value at the last tick: with tlength 10 and t 10 it is 1103764, above 1048575, so
  // no pixel survives.
  const int64_t threshold = round_even(t * 1048576.0 / (tlength - 0.5));
  // The same sequence at every tick: a pixel once gone stays gone.
  uint32_t seed = uint32_t(int64_t(tlength) * w);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      // The shift drops the low 12 bits, which repeat with short periods in a generator of this
      // form.
      if (int64_t(seed >> 12) < threshold) p.vanish(x, y);
    }
}

// Sweeps a checkerboard down the sprite twice: the even squares go in the first half of the time,
// the odd ones in the second. For 4 x 4 pixels, tlength 8 and t 2, n is 8, so the even squares of
// the top two rows are gone.
void crossfade(const Pixels& p, int32_t w, int32_t h, int32_t tlength, int32_t t) {
  const double half = tlength * 0.5;
  const int64_t area = int64_t(w) * h;
  // Vanishes the pixels of the given parity among the first n in row order.
  auto visit = [&](int64_t n, int parity) {
    n = std::min(std::max<int64_t>(n, 1), area);
    for (int64_t i = 0; i < n; ++i) {
      const int32_t x = int32_t(i % w), y = int32_t(i / w);
      if ((x + y) % 2 == parity) p.vanish(x, y);
    }
  };
  if (t <= half) {
    visit(round_even(2.0 * w * h * t / tlength), 0);
  } else {
    visit(area, 0);
    visit(round_even((t - half) * w * h * 2 / tlength), 1);
  }
}

void diagonal_vanish(const Pixels& p, int32_t w, int32_t h, int32_t tlength, int32_t t) {
  // The front is the diagonal x + y = k, moving away from the top left corner. With w 20, tlength
  // 10 and t 5, k is 20.
  const int64_t k = round_even(2.0 * w * t / tlength);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (x + y <= k) p.vanish(x, y);
}

void sink_into_ground(const Pixels& p, int32_t w, int32_t h, int32_t tlength, int32_t t) {
  const int64_t k = round_even(double(h) * t / tlength);
  // Bottom-up, because row y takes its pixels from row y - k above it, which must not have been
  // overwritten yet. With h 10 and k 4, row 9 takes row 5 and rows 0 to 3 are cleared.
  for (int32_t y = h - 1; y >= 0; --y) {
    if (y < k)
      p.vanish_row(y, w);
    else if (k > 0)
      p.copy_row(y, int32_t(y - k), w);
  }
}

void squash(const Pixels& p, int32_t w, int32_t h, double r) {
  // Each row moves towards the bottom. Going bottom-up, a row is read before a higher one can land
  // on it, and where several share a target the highest source row wins. With h 10 and r 0.5, row
  // 0 lands on 5, and row 9 comes to 10 after rounding and is clamped back to 9.
  for (int32_t y = h - 1; y >= 0; --y) {
    const int32_t ty = int32_t(std::clamp<int64_t>(round_even(y * (1 - r) + h * r), 0, h - 1));
    if (ty > y) {
      p.copy_row(ty, y, w);
      p.vanish_row(y, w);
    }
  }
}

// Lets each column fall onto a pile at the bottom. pos holds the pile's height per column and
// speed how much a pixel adds to it: near 256 the pixel keeps its full row, near 0 it is flattened
// into the ones below. At r 1 the speeds round to 0, so the columns collapse into the last row.
void melt(const Pixels& p, int32_t w, int32_t h, double r) {
  std::vector<int32_t> speed(static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y)
    speed[size_t(y)] = int32_t(round_even(256 * std::exp(-std::exp(6.0 * y / h + 10 * r - 8))));
  // pos(-1 .. w) in 1/256 of a row; pos(x) lives at index x + 1.
  std::vector<int32_t> pos(size_t(w) + 2, 0);
  auto at = [&](int32_t x) -> int32_t& { return pos[size_t(x + 1)]; };
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t v = p.msk(x, y);
      // Cleared before the write below, since ty can equal y; the saved v then puts the mask back.
      p.msk(x, y) = 0;
      const int32_t drop = std::min(at(x) >> 8, h - 1);   // never more than the rows below
      const int32_t ty = std::max((h - 1) - drop, 0);
      p.img(x, ty) = p.img(x, y);
      p.msk(x, ty) = v;
      at(x) += v == 0 ? speed[size_t(y)] : speed[size_t(drop)];
    }
    // The two border cells repeat the edge columns so that the smoothing can read a neighbour on
    // both sides.
    at(-1) = at(0);
    at(w) = at(w - 1);
    // Smooths a third of the columns per row, shifting the start by one each time, so neighbouring
    // columns melt at similar heights. For y 4 these are columns 1, 4, 7 and so on.
    for (int32_t x = y % 3; x <= w - 1; x += 3) at(x) = at(x - 1) / 4 + at(x + 1) / 4 + at(x) / 2;
  }
}

// Row k is the front. In each column the last m pixels down to k are lifted by a random gap g, and
// the other rows down to k are cleared; rows below k stay untouched. With k 20, m 4 and g 3, rows
// 14 to 17 take rows 17 to 20.
void vaporize(const Pixels& p, int32_t w, int32_t h, int32_t tlength, int32_t t) {
  const int32_t k = int32_t(round_even((h - 1.0) * t / tlength));
  const int32_t n = int32_t(std::max<int64_t>(1, round_even(double(h) / tlength)));
  for (int32_t x = 0; x < w; ++x) {
    const int32_t m = random_below(n + 5);
    int32_t rises = 0;
    while (rises < 10002 && random_fraction() >= 0.3) ++rises;
    const int32_t g = std::max(0, rises - 2);
    int32_t s = k + 1 - m;
    const int32_t skip = std::max(0, s - g);
    // Clamped only after skip has been worked out from the unclamped value; near the top s can be
    // negative.
    s = std::max(0, s);
    int32_t copied = 0;
    for (int32_t row = 0; row <= k; ++row) {
      // The rows copied from lie at or below the row written: top-down is safe.
      if (row >= skip && copied < m && s + copied < h) {
        p.copy_pixel(x, row, x, s + copied);
        ++copied;
      } else {
        p.vanish(x, row);
      }
    }
  }
}

void phase_out(const Pixels& p, int32_t w, int32_t h, double r) {
  // The phase line moves from row 1 to row h - 1. With h 42 and r 0.5, k is 21: rows 11 to 20 are
  // streaked with the colour of row 21, and rows 0 to 10 with that of row 20.
  const int32_t k = int32_t(round_even((h - 2) * r + 1));
  for (int32_t y = 0; y <= std::min(k - 2, h - 1); ++y) p.vanish_row(y, w);
  if (k < 0 || k > h - 1) return;   // a one-row sprite early on: no phase line yet
  const int32_t lo = std::max(k - 10, 0);
  for (int32_t x = 0; x < w; ++x) {
    if (p.msk(x, k) == 0) continue;
    const bool have_above = k >= 1 && p.msk(x, k - 1) != 0;
    // Read now, because the first streak overwrites row k - 1.
    const uint8_t above = have_above ? p.img(x, k - 1) : 0;
    p.msk(x, k) = 1;
    for (int32_t y = k - 1; y >= lo; --y) {
      p.img(x, y) = p.img(x, k);
      p.msk(x, y) = 1;
    }
    if (have_above)
      for (int32_t y = lo - 1; y >= std::max(lo - 11, 0); --y) {
        p.img(x, y) = above;
        p.msk(x, y) = 1;
      }
  }
}

// Squeeze (8), Shrink (9) and Shrink to Center (11): every source pixel is
// moved onto a cleared copy; later pixels landing on the same place win.
void shrink(const Pixels& c, Frame* f, int32_t w, int32_t h, double r, int32_t kind) {
  // A source without a mask uses its image bytes as one, so colour index 0 counts as transparent.
  const Pixels src{f->image, f->mask ? f->mask : f->image, f->pitch};
  std::vector<int32_t> col(static_cast<size_t>(w));
  // Columns close in on the middle one. With w 11 and r 0.5, column 0 goes to 2 and column 10 to
  // 8.
  for (int32_t x = 0; x < w; ++x)
    col[size_t(x)] =
        int32_t(std::clamp<int64_t>(round_even(x * (1 - r) + (w - 1) * r * 0.5), 0, w - 1));
  for (int32_t y = 0; y < h; ++y) {
    double target = y;
    if (kind == dissolveShrink) target = y * (1 - r) + (h - 1) * r;
    if (kind == dissolveShrinkToCenter) target = y * (1 - r) + (h - 1) * r * 0.5;
    const int32_t ty = int32_t(std::clamp<int64_t>(round_even(target), 0, h - 1));
    for (int32_t x = 0; x < w; ++x) {
      c.img(col[size_t(x)], ty) = src.img(x, y);
      c.msk(col[size_t(x)], ty) = src.msk(x, y);
    }
  }
}

// Replays the flicker from tick 0, so no state is kept between calls. When acc passes the period,
// i jumps ahead, and t is hidden if it lies inside the jump. With tlength 20, acc reaches 63
// against a period of 50 at tick 6 and i moves to 7: tick 6 is hidden, tick 7 is not.
bool flicker_hidden(int32_t tlength, int32_t t) {
  int64_t i = 0, acc = 0;
  bool hidden = false;
  while (i <= t) {
    const int64_t period = round_even(60 - 35.0 * i / tlength);   // 25..60 while i <= tlength
    acc += round_even(60.0 * i / tlength);
    if (acc > period) {
      i += acc / period;
      hidden = t < i;
      acc %= 100;
    }
    ++i;
  }
  return hidden;
}

}  // namespace

Frame* frame_dissolved(Frame* f, int32_t tlength, int32_t t, int32_t kind) {
  if (!f || !f->image) {
    debug_at_level(errError, "FRAME_DISSOLVED:  NULL Frame.image");
    return nullptr;
  }
  // These two exits come before any division: past them 1 <= t <= tlength holds, so tlength cannot
  // be 0.
  if (t > tlength) return frame_duplicate(f, true);
  if (t < 1) return frame_duplicate(f);

  const bool moves_pixels =
      kind == dissolveSqueeze || kind == dissolveShrink || kind == dissolveShrinkToCenter;
  // The moving kinds start from a cleared copy and read their pixels from f; the others edit the
  // copied pixels in place.
  Frame* c = frame_duplicate(f, moves_pixels, true);
  if (!c || !c->image || !c->mask) return c;
  const int32_t w = c->w, h = c->h;
  const double r = double(t) / tlength;
  const Pixels p{c->image, c->mask, c->pitch};
  switch (kind) {
    case dissolveRandomScatter: random_scatter(p, w, h, tlength, t); break;
    case dissolveCrossfade: crossfade(p, w, h, tlength, t); break;
    case dissolveDiagonalVanish: diagonal_vanish(p, w, h, tlength, t); break;
    case dissolveSinkIntoGround: sink_into_ground(p, w, h, tlength, t); break;
    case dissolveSquash: squash(p, w, h, r); break;
    case dissolveMelt: melt(p, w, h, r); break;
    case dissolveVaporize: vaporize(p, w, h, tlength, t); break;
    case dissolvePhaseOut: phase_out(p, w, h, r); break;
    case dissolveSqueeze:
    case dissolveShrink:
    case dissolveShrinkToCenter: shrink(p, f, w, h, r, kind); break;
    case dissolveFlicker:
      if (flicker_hidden(tlength, t)) {
        // One memset covers the whole plane because the copy's pitch equals w.
        std::memset(c->image, 0, size_t(w) * size_t(h));
        std::memset(c->mask, 0, size_t(w) * size_t(h));
      }
      break;
    default: debug("frame_dissolved: unsupported effect " + std::to_string(kind)); break;
  }
  return c;
}

namespace {

// Draws a temporary Frame and releases it; a null one (a failed copy or zoom)
// is reported by the draw itself.
void draw_and_release(Frame*& temp, Palette16* pal16, int32_t x, int32_t y, bool trans,
                      Frame* dest, DrawOptions* opts) {
  frame_draw(temp, pal16, x, y, trans, dest, opts);
  frame_unload(&temp);
}

int32_t round_pos(double v) { return int32_t(round_even(v)); }

}  // namespace

void frame_draw_dissolved(Frame* f, Palette16* pal16, int32_t x, int32_t y, bool trans,
                          Frame* dest, DrawOptions* opts, int32_t tlength, int32_t t,
                          int32_t kind) {
  if (!opts) opts = &def_drawoptions;
  if (t > tlength) return;
  if (t < 1) {
    frame_draw(f, pal16, x, y, trans, dest, opts);
    return;
  }
  if (!f || !dest) {
    debug_at_level(errShowBug, "FRAME_DRAW: trying to draw from/to null frame");
    return;
  }
  const double r = double(t) / tlength;
  // A separate record, so the caller's options stay unchanged. Blending is forced on because the
  // fades work through opacity, and the caller's own opacity b scales theirs.
  DrawOptions o;
  o.scale = opts->scale;
  o.write_mask = opts->write_mask;
  o.color_key0 = 0;
  o.with_blending = 1;
  o.blend_mode = opts->with_blending ? opts->blend_mode : blendNormal;
  const double b = opts->with_blending ? opts->opacity : 1.0;

  switch (kind) {
    case dissolveFade:
      o.opacity = float((1 - r) * b);
      frame_draw(f, pal16, x, y, trans, dest, &o);
      break;
    case dissolveGhostlyFade: {
      // v runs from 1 down to -1. In the first half a normal draw fades out while an additive one
      // grows; in the second the additive one fades alone. With tlength 10, t 3 gives 0.4 normal
      // and 0.6 additive, t 8 gives 0.4 additive.
      const double v = 1 - t / (tlength * 0.5);
      DrawOptions glow = o;
      glow.blend_mode = blendAdd;
      if (v > 0) {
        o.opacity = float(v * b);
        frame_draw(f, pal16, x, y, trans, dest, &o);
        glow.opacity = float((1 - v) * b);
      } else {
        glow.opacity = float((1 - std::fabs(v)) * b);
      }
      frame_draw(f, pal16, x, y, trans, dest, &glow);
      break;
    }
    case dissolveFadeToWhite: {
      if (!pal16) {
        debug_at_level(errError, "FRAME_DRAW_DISSOLVED: Fade through white needs palette");
        return;
      }
      // A private copy: the cached palette is shared by every sprite using it.
      Palette16* mixed = palette16_new();
      if (!mixed) return;
      mixed->numcolors = pal16->numcolors;
      std::memcpy(mixed->col, pal16->col, sizeof mixed->col);
      // Multiplying by white would leave the destination as it is, so that mode heads for black.
      const int32_t toward = o.blend_mode == blendMultiply ? 0x000000 : 0xFFFFFF;
      palette16_mix_color(mixed, toward, std::min(1.0, 2 * r), 0, 1.0);
      // The colours reach the target at half time, and only then does the opacity fall: at r 0.75
      // it is half of b.
      const double v = 2 - 2 * r;
      o.opacity = float(v > 1 ? b : b * std::max(0.0, v));
      frame_draw(f, mixed, x, y, trans, dest, &o);
      palette16_unload(&mixed);
      break;
    }
    case dissolvePuff: {
      const double z = 1 + 0.6 * std::sqrt(r);
      Frame* zoomed = frame_rotozoom(f, pal16, 0, z, z, 0);
      o.opacity = float((1 - r) * (1 - r) * b);
      int32_t px = x, py = y;
      if (zoomed) {
        px = round_pos(x + (f->w - zoomed->w) * 0.5);
        // Three quarters of the growth goes above the sprite and one quarter below: from 100 to
        // 160 rows, it starts 45 rows higher.
        py = round_pos(y + 3 * (f->h - zoomed->h) * 0.25);
      }
      draw_and_release(zoomed, pal16, px, py, trans, dest, &o);
      break;
    }
    case dissolveFadeUp: {
      Frame* zoomed = frame_rotozoom(f, pal16, 0, 1, 1 + 1.2 * r * r, 0);
      o.opacity = float((1 - r) * b);
      // Keeps the bottom edge in place while the sprite stretches upwards, to 2.2 times its height
      // at the end.
      const int32_t py = zoomed ? y + f->h - zoomed->h : y;
      draw_and_release(zoomed, pal16, x, py, trans, dest, &o);
      break;
    }
    case dissolveBlip: {
      Frame* zoomed = frame_rotozoom(f, pal16, 0, (1 - r) * (1 - r), 1 + r * r, 0);
      int32_t px = x, py = y;
      if (zoomed) {
        px = round_pos(x + (f->w - zoomed->w) * 0.5);
        // Moves up by 5/4 of the growth, so the bottom edge lifts too: from 80 to 100 rows, the
        // top rises 25 and the bottom 5.
        py = round_pos(y + 5 * (f->h - zoomed->h) * 0.25);
      }
      draw_and_release(zoomed, pal16, px, py, trans, dest, opts);
      break;
    }
    default: {
      // The pixel kinds are drawn with the caller's own options, since their change is already in
      // the new Frame.
      Frame* look = frame_dissolved(f, tlength, t, kind);
      draw_and_release(look, pal16, x, y, trans, dest, opts);
      break;
    }
  }
}
