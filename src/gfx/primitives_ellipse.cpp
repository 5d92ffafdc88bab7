// Ellipses, scanline by scanline: each row's span comes from the rotated
// ellipse equation, and the outline is joined to the previous row's span so
// that steep parts of the edge have no gaps.
#include <algorithm>
#include <cmath>

#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/primitives_internal.h"

namespace {

// Far beyond any Frame, small enough that the loop bounds cannot overflow.
constexpr double kCoordLimit = 1e12;

int64_t to_coord(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// Pixels x0..x1 of row y, limited to the Frame (the writer checks rows).
void hspan(const PixelWriter& out, int64_t x0, int64_t x1, int64_t y, uint32_t value) {
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, out.width() - 1);
  for (int64_t x = x0; x <= x1; ++x) out.put(x, y, value);
}

}  // namespace

void ellipse(Frame* fr, double x, double y, double radius, int32_t colour, int32_t fillcolour,
             double semiminor, double angle) {
  if (!fr) return;
  const PixelWriter out(fr);
  if (!out.ok()) return;
  const ClipState& cs = get_clip_state(fr);
  const uint32_t edge = out.convert(colour);
  const bool filled = fillcolour != -1;
  const uint32_t fill = filled ? out.convert(fillcolour) : 0;

  const double cx = x + 0.5;
  const double cy = y + 0.5;
  const double rx = radius + 0.5;
  const double ry = (semiminor != 0 ? semiminor : radius) + 0.5;
  const double yfrac = std::fmod(cy, 1.0) - 0.5;
  const double s = std::sin(angle), c = std::cos(angle), sneg = std::sin(-angle);
  const double ka = s * s / (ry * ry) + c * c / (rx * rx);
  const double kc = s * s / (rx * rx) + c * c / (ry * ry);
  const double kb = 2 * (1 / (ry * ry) - 1 / (rx * rx)) * sneg * c;

  const int64_t big_r = to_coord(std::nearbyint(std::max(rx, ry) + 1));
  const int64_t centre_row = to_coord(std::floor(cy));
  // Only rows clipt - 1 .. clipb + 1 take part; the rest are skipped anyway.
  const int64_t dy_first = std::min(big_r, centre_row - (int64_t(cs.clipt) - 1));
  const int64_t dy_last = std::max(-big_r, centre_row - (int64_t(cs.clipb) + 1));

  bool have_prev = false;
  int64_t prevleft = 0, prevright = -1;
  for (int64_t dy = dy_first; dy >= dy_last; --dy) {
    const int64_t row = centre_row - dy;
    const double v = double(dy) + yfrac;
    const double q = (kb * v) * (kb * v) - 4 * ka * (kc * v * v - 1);
    int64_t left, right;
    if (q >= 0) {
      left = to_coord(std::ceil((-kb * v - std::sqrt(q)) / (2 * ka) + cx - 0.5));
      right = to_coord(std::floor((std::sqrt(q) - kb * v) / (2 * ka) + cx - 0.5));
      if (have_prev) right = std::max(right, left);
    } else {
      if (!have_prev) continue;   // above the ellipse
      left = prevleft;
      right = prevleft - 1;
    }
    if (have_prev) {
      // Join: the previous row reaches out to where this one begins and ends.
      hspan(out, prevleft, left - 1, row - 1, edge);
      hspan(out, right + 1, prevright, row - 1, edge);
      if (left <= right) {
        const int64_t outline_end = std::max(left, prevleft - 1);
        hspan(out, left, outline_end, row, edge);
        const int64_t fill_end = std::min(right - 1, prevright);
        if (filled) hspan(out, outline_end + 1, fill_end, row, fill);
        hspan(out, std::max(outline_end, fill_end) + 1, right, row, edge);
      }
    } else {
      hspan(out, left, right, row, edge);
    }
    prevleft = left;
    prevright = right;
    have_prev = true;
  }
}
