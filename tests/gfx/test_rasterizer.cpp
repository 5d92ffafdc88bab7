// The polygon rasteriser, checked against a coverage computed here another
// way (the triangle's cross-section of each row found by parametric edge
// intersection in double precision) and against hand-worked pixel values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "gfx/colormatch.h"
#include "gfx/drawopts.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/raster.h"
#include "gfx/surface.h"
#include "support/gfx_state_hooks.h"

namespace {

// Shapes are kept in double precision and narrowed to float only when a test fills its vertices,
// so the reference works from the unrounded coordinates.
struct Pt {
  double x, y;
};

// An ARGB word that differs from kInk in each of its four bytes, so a pixel where only some
// channels were written matches neither constant.
constexpr uint32_t kBackground = 0x11223344;
constexpr uint32_t kInk = 0xFF80C040;

// Takes the word apart from its lowest byte up, because RGBcolor is laid out blue, green, red,
// alpha. kInk, 0xFF80C040, becomes b 0x40, g 0xC0, r 0x80, a 0xFF.
RGBcolor colour_of(uint32_t argb) {
  return RGBcolor{uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
}
// The inverse of colour_of. Each channel is widened before its shift, since an alpha of 255 moved
// up 24 places would not fit a signed int.
uint32_t word_of(RGBcolor c) {
  return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// Which pixels of a w x h target the triangles cover, within the window
// the clip rectangle leaves. Pixels whose centre lies within 1e-3 of an edge
// are "either" (2), so that single-precision rounding cannot fail a case.
std::vector<int> reference_coverage(const std::vector<std::vector<Pt>>& tris, int w, int h,
                                    SurfaceRect clip) {
  // One entry per pixel, row by row: 0 is not covered, 1 is covered, 2 is too close to an edge to
  // call.
  std::vector<int> cover(size_t(w) * h, 0);
  // The limit 0.4 lies between the target's border and the first pixel centre at 0.5. Pixel 0
  // therefore stays inside the window, and its centre is far enough from the limit not to be taken
  // for an edge case.
  const double L = std::max<double>(clip.left, 0.4), T = std::max<double>(clip.top, 0.4);
  // The clip's right and bottom are inclusive, hence the + 1. On a 16 pixel wide target the limit
  // is 15.6, which keeps pixel 15 (centre 15.5) and drops anything beyond.
  const double R = std::min<double>(clip.right + 1, w - 0.4);
  const double B = std::min<double>(clip.bottom + 1, h - 0.4);
  for (const auto& t : tris) {
    double miny = t[0].y, maxy = t[0].y;
    for (const Pt& p : t) {
      miny = std::min(miny, p.y);
      maxy = std::max(maxy, p.y);
    }
    for (int row = 0; row < h; ++row) {
      const double yc = row + 0.5;
      // Rows are half open like the columns: a centre level with the topmost vertex counts, one
      // level with the lowest does not. A shape with no height has miny equal to maxy and is
      // skipped here on each row.
      if (yc < miny || yc >= maxy || yc < T || yc >= B) continue;
      std::vector<double> xs;
      for (int i = 0; i < 3; ++i) {
        const Pt a = t[i], b = t[(i + 1) % 3];
        // The half-open test skips horizontal edges, so the division below cannot be by zero. For
        // the triangle (0.5,0.5), (6.5,0.5), (0.5,6.5) at row centre 0.5, the top edge is skipped
        // and the other two give x 6.5 and 0.5.
        if (std::min(a.y, b.y) <= yc && yc < std::max(a.y, b.y)) {
          const double f = (yc - a.y) / (b.y - a.y);
          xs.push_back(a.x + (b.x - a.x) * f);
        }
      }
      if (xs.empty()) continue;
      // Trimming to the window can leave lx greater than rx, when the cross-section lies wholly to
      // one side of it. No centre can then satisfy both halves of the inside test.
      const double lx = std::max(*std::min_element(xs.begin(), xs.end()), L);
      const double rx = std::min(*std::max_element(xs.begin(), xs.end()), R);
      for (int x = 0; x < w; ++x) {
        const double xc = x + 0.5;
        int& c = cover[size_t(row) * w + x];
        // A pixel that one triangle surely covers stays covered, even if it lies on the edge of a
        // later one. An uncertain 2 may still be raised to 1 by a later triangle.
        if (c == 1) continue;
        if (std::fabs(xc - lx) < 1e-3 || std::fabs(xc - rx) < 1e-3) {
          c = 2;
        } else if (lx <= xc && xc < rx) {
          c = 1;
        }
      }
    }
  }
  return cover;
}

// A quad as the rasteriser splits it: four triangles around the centre.
std::vector<std::vector<Pt>> quad_triangles(const std::vector<Pt>& q) {
  // Halves the sums pair by pair. For the chevron in the table below this gives (4.95, 5.825),
  // just outside the shape's notch, so the four triangles together cover more than the quad's
  // outline. The reference has to split the quad the same way to agree.
  const Pt m{((q[0].x + q[1].x) / 2 + (q[2].x + q[3].x) / 2) / 2,
             ((q[0].y + q[1].y) / 2 + (q[2].y + q[3].y) / 2) / 2};
  std::vector<std::vector<Pt>> out;
  for (int i = 0; i < 4; ++i) out.push_back({q[i], q[(i + 1) % 4], m});
  return out;
}

// Gives each test fresh drawing options and a list that owns its surfaces. Tests only create and
// draw; TearDown destroys what make() handed out and then checks that the count of live surfaces
// is back where it began.
class Raster : public ::testing::Test {
 protected:
  void SetUp() override {
    set_gfxio_defaults();
    DrawOptions_constructor(opts);
    // Counted before the test makes any surface, so that TearDown has a true starting point to
    // compare with.
    live_at_start = live_surface_count();
    // dither_mode is a global that some tests change. Without the saved copy their setting would
    // carry over into later tests.
    saved_dither = dither_mode;
  }
  void TearDown() override {
    // The reference lets gfx_surfaceDestroy work on the list's own pointers. This has to come
    // before the leak check, as the surfaces in the list still count as live.
    for (Surface*& s : made) gfx_surfaceDestroy(&s);
    dither_mode = saved_dither;
    EXPECT_EQ(live_surface_count(), live_at_start) << "a Surface leaked";
  }

  // Returns a filled surface that stays owned by the fixture, so callers must not destroy it. An
  // 8-bit surface takes only the low byte of fill: the default background becomes index 0x44. The
  // fill writes w * h consecutive pixels, which relies on the pitch being equal to the width.
  Surface* make(int w, int h, int format, uint32_t fill = kBackground) {
    Surface* s = nullptr;
    EXPECT_EQ(gfx_surfaceCreate(w, h, format, SURFACE_USAGE_GRAPHICS, &s), 0);
    if (format == SURFACE_32BIT)
      std::fill(s->pixels32(), s->pixels32() + size_t(w) * h, fill);
    else
      std::fill(s->pixels8(), s->pixels8() + size_t(w) * h, uint8_t(fill));
    made.push_back(s);
    return s;
  }
  // The pitch is counted in pixels here, not bytes, because it indexes a pointer to 32-bit words.
  static uint32_t px(const Surface* s, int x, int y) { return s->pixels32()[y * s->pitch + x]; }
  static int px8(const Surface* s, int x, int y) { return s->pixels8()[y * s->pitch + x]; }
  // Right and bottom are inclusive: a 16 x 12 surface gives {0, 0, 15, 11}.
  static SurfaceRect whole(const Surface* s) { return {0, 0, s->width - 1, s->height - 1}; }

  // Compares the target's coverage with the reference; covered pixels hold kInk.
  static void expect_coverage(const Surface* s, const std::vector<int>& cover,
                              const std::string& name) {
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x) {
        const int c = cover[size_t(y) * s->width + x];
        // Either result is accepted next to an edge. All other pixels are compared exactly,
        // including those that must still hold the background.
        if (c == 2) continue;
        EXPECT_EQ(px(s, x, y), c ? kInk : kBackground) << name << " at " << x << "," << y;
      }
  }

  DrawOptions opts;
  std::vector<Surface*> made;
  int live_at_start = 0;
  int32_t saved_dither = 0;
};

TEST_F(Raster, PixelsWhoseCentreIsInsideAreCoveredRightAndBottomExcluded) {
  Surface* s = make(8, 8, SURFACE_32BIT);
  const ColorVertex tri[3] = {{0, 0, colour_of(kInk)}, {4, 0, colour_of(kInk)},
                              {0, 4, colour_of(kInk)}};
  const SurfaceRect clip = whole(s);
  rasterTriangleColor(tri, &clip, s, &opts);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // A pixel centre is inside when (x + 0.5) + (y + 0.5) < 4, that is x + y < 3. Pixel (3,0)
      // has its centre exactly on the slanted edge and is left out, so the rows hold 3, 2, 1 and 0
      // pixels.
      const bool inside = (y == 0 && x <= 2) || (y == 1 && x <= 1) || (y == 2 && x == 0);
      EXPECT_EQ(px(s, x, y), inside ? kInk : kBackground) << x << "," << y;
    }
}

TEST_F(Raster, CoverageMatchesTheReferenceForATableOfShapes) {
  struct Case {
    std::string name;
    std::vector<Pt> pts;   // 3: a triangle, 4: a quad
    SurfaceRect clip;      // right -1: the whole target
  };
  // Only the right side is looked at to recognise this marker, so a row of the table cannot use -1
  // as a real right limit.
  const SurfaceRect all{0, 0, -1, -1};
  const Case cases[] = {
      {"general", {{1.3, 0.7}, {13.2, 3.1}, {4.4, 11.8}}, all},
      {"reversed winding", {{4.4, 11.8}, {13.2, 3.1}, {1.3, 0.7}}, all},
      {"thin sliver", {{0.2, 1.1}, {15.7, 2.3}, {0.2, 1.9}}, all},
      {"steep", {{7.1, 0.2}, {8.3, 11.6}, {6.4, 11.9}}, all},
      {"vertices on pixel centres", {{0.5, 0.5}, {6.5, 0.5}, {0.5, 6.5}}, all},
      {"collinear", {{0, 0}, {5, 5}, {10, 10}}, all},
      {"one point", {{3, 3}, {3, 3}, {3, 3}}, all},
      {"horizontal line", {{1, 4}, {9, 4}, {5, 4}}, all},
      {"beyond every side of the target", {{-6.5, -5.2}, {30.3, 2.7}, {3.1, 25.6}}, all},
      {"clipped by a small rectangle", {{-2.2, -1.3}, {14.6, 4.2}, {3.3, 12.9}}, {3, 2, 9, 7}},
      {"clip rectangle beyond the target", {{1.2, 1.1}, {15.9, 6.2}, {2.3, 11.7}},
       {-20, -20, 100, 100}},
      {"entirely left of the clip", {{0.1, 1}, {3.9, 2}, {1, 9}}, {5, 0, 15, 11}},
      {"entirely below the target", {{1, 13}, {9, 14}, {4, 20}}, all},
      {"convex quad", {{1.2, 0.6}, {12.7, 2.2}, {10.1, 10.9}, {2.4, 8.3}}, all},
      {"concave quad (chevron)", {{0.3, 0.4}, {13.6, 5.8}, {0.7, 11.2}, {5.2, 5.9}}, all},
      {"self-crossing quad (bow tie)", {{1.1, 1.2}, {12.8, 10.7}, {12.6, 1.4}, {1.3, 10.2}}, all},
      {"quad clipped", {{-3.1, -2.2}, {17.3, 1.4}, {14.2, 15.6}, {0.6, 13.1}}, {2, 1, 12, 9}},
  };
  for (const Case& c : cases) {
    // A new target for each shape, since expect_coverage needs the background wherever the shape
    // does not reach.
    Surface* s = make(16, 12, SURFACE_32BIT);
    SurfaceRect clip = c.clip.right == -1 ? whole(s) : c.clip;
    std::vector<std::vector<Pt>> tris;
    if (c.pts.size() == 3) {
      ColorVertex v[3];
      // Narrowing to float moves the vertices a little from those the reference sees. The 1e-3
      // band around the edges absorbs the difference.
      for (int i = 0; i < 3; ++i)
        v[i] = {float(c.pts[i].x), float(c.pts[i].y), colour_of(kInk)};
      rasterTriangleColor(v, &clip, s, &opts);
      tris.push_back(c.pts);
    } else {
      ColorVertex v[4];
      for (int i = 0; i < 4; ++i)
        v[i] = {float(c.pts[i].x), float(c.pts[i].y), colour_of(kInk)};
      rasterQuadColor(v, &clip, s, &opts);
      tris = quad_triangles(c.pts);
    }
    // The same clip goes to the reference, which trims it to the target itself, so the rectangle
    // from -20 to 100 must behave like no clip at all.
    expect_coverage(s, reference_coverage(tris, 16, 12, clip), c.name);
  }
}

TEST_F(Raster, NeighbouringTrianglesNeverShareAPixel) {
  // Two halves of a rectangle drawn additively: a pixel drawn twice would
  // show twice the ink.
  Surface* s = make(12, 10, SURFACE_32BIT, 0xFF000000);
  // The third member is red, the channel read back below. Over black, one additive draw gives 50
  // and two would give 100. A pixel left out reads 0 and passes, so this test is about overlap and
  // not about gaps.
  const RGBcolor ink{0, 0, 50, 255};
  opts.with_blending = 1;
  opts.blend_mode = blendAdd;
  // The halves share the edge from (11.6,1.7) to (2.2,9.8) but list its ends in opposite order, so
  // the pixel split must not depend on the direction of an edge.
  const ColorVertex a[3] = {{0.3f, 0.2f, ink}, {11.6f, 1.7f, ink}, {2.2f, 9.8f, ink}};
  const ColorVertex b[3] = {{11.6f, 1.7f, ink}, {10.9f, 9.6f, ink}, {2.2f, 9.8f, ink}};
  rasterTriangleColor(a, nullptr, s, &opts);
  rasterTriangleColor(b, nullptr, s, &opts);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_LE((px(s, x, y) >> 16) & 0xFF, 50u) << x << "," << y;
}

TEST_F(Raster, VertexColoursBlendAcrossTheFace) {
  Surface* s = make(20, 20, SURFACE_32BIT);
  const Pt p[3] = {{0, 0}, {20, 0}, {0, 20}};
  // Pure red, green and blue at the three corners, so each channel read back is one barycentric
  // weight times 255.
  const RGBcolor c[3] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
  ColorVertex v[3];
  for (int i = 0; i < 3; ++i) v[i] = {float(p[i].x), float(p[i].y), c[i]};
  rasterTriangleColor(v, nullptr, s, &opts);
  // The bound x + y < 19 keeps to centres strictly inside the slanted edge. At pixel (0,0) the
  // weights are 0.95, 0.025 and 0.025, so red should be near 242.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x + y < 19; ++x) {
      // Barycentric weights of the pixel centre.
      const double w1 = (x + 0.5) / 20, w2 = (y + 0.5) / 20, w0 = 1 - w1 - w2;
      const RGBcolor got = colour_of(px(s, x, y));
      EXPECT_NEAR(got.r, w0 * 255, 2.5) << x << "," << y;
      EXPECT_NEAR(got.g, w1 * 255, 2.5) << x << "," << y;
      EXPECT_NEAR(got.b, w2 * 255, 2.5) << x << "," << y;
      EXPECT_EQ(got.a, 255);
    }
}

TEST_F(Raster, AQuadWithFourEqualCornersFillsWithExactlyThatColour) {
  // The centre vertex gets an averaged colour, and neither that average nor the interpolation may
  // drift by even one step. The last value is partly transparent: without blending its alpha is
  // stored like the other channels.
  for (uint32_t argb : {0xFF7F3F1Fu, 0xFFFFFFFFu, 0xFF010203u, 0x80FEFDFCu}) {
    Surface* s = make(10, 10, SURFACE_32BIT);
    const RGBcolor c = colour_of(argb);
    const ColorVertex q[4] = {{1, 1, c}, {9, 1, c}, {9, 9, c}, {1, 9, c}};
    rasterQuadColor(q, nullptr, s, &opts);
    for (int y = 1; y < 9; ++y)
      for (int x = 1; x < 9; ++x) EXPECT_EQ(px(s, x, y), argb) << x << "," << y;
    EXPECT_EQ(px(s, 0, 0), kBackground);
  }
}

// Texture tests use a 4 x 1 texture of four colours, drawn over a 4-pixel
// wide rectangle whose left and right edges pass through pixel centres, so
// that each pixel's u is known exactly.
class RasterTexture : public Raster {
 protected:
  // Makes a new texture on each call; the fixture owns it, so tests can pass the result straight
  // to a draw.
  Surface* texture32() {
    Surface* t = make(4, 1, SURFACE_32BIT);
    for (int i = 0; i < 4; ++i) t->pixels32()[i] = texel[i];
    return t;
  }
  // A quad from x 0.5 to 4.5 (pixels 0..3), rows 0 and 1.
  void draw_row(Surface* tex, float u_left, float u_right, Surface* target,
                const RGBcolor* palette = nullptr) {
    // With the left edge at 0.5, the centre of pixel x lies exactly x units into the quad, so its
    // u is u_left + (u_right - u_left) * x / 4. The right edge at 4.5 passes through the centre of
    // pixel 4 and leaves it out.
    const TexVertex q[4] = {{0.5f, 0, u_left, 0.5f},
                            {4.5f, 0, u_right, 0.5f},
                            {4.5f, 2, u_right, 0.5f},
                            {0.5f, 2, u_left, 0.5f}};
    rasterQuadTexture(q, tex, palette, nullptr, target, &opts);
  }
  // A quad from x 0 to 4 with u 0 to 1: pixel x samples the middle of texel x.
  void draw_cells(Surface* tex, Surface* target, const RGBcolor* palette = nullptr) {
    // The centres fall at u 0.125, 0.375, 0.625 and 0.875, half a texel away from each boundary,
    // so small rounding cannot choose a neighbour.
    const TexVertex q[4] = {{0, 0, 0, 0.5f}, {4, 0, 1, 0.5f}, {4, 2, 1, 0.5f}, {0, 2, 0, 0.5f}};
    rasterQuadTexture(q, tex, palette, nullptr, target, &opts);
  }
  const uint32_t texel[4] = {0xFF0000AA, 0xFF00BB00, 0xFFCC0000, 0xFFDDDDDD};
};

TEST_F(RasterTexture, CoordinatesOfExactlyOneSampleTheLastTexelAndTheTextureRepeats) {
  struct Case {
    float u_left, u_right;
  };
  for (const Case c : {Case{1.0f, 0.0f}, Case{0.0f, 1.0f}, Case{1.0f, 2.0f}, Case{-1.0f, 0.0f},
                       Case{-0.6f, 2.6f}, Case{3.0f, -5.0f}}) {
    Surface* s = make(6, 2, SURFACE_32BIT);
    draw_row(texture32(), c.u_left, c.u_right, s);
    for (int x = 0; x < 4; ++x) {
      // u at the pixel centre, shrunk as the span ends are, and wrapped.
      const double u = (c.u_left + (c.u_right - c.u_left) * x / 4.0) * (65535.0 / 65536.0);
      // Subtracting the floor wraps negative u as well. For u from 1 to 0 the first pixel has u
      // 65535/65536, which times 4 is just under 4 and gives texel 3; unshrunk, 1.0 would wrap to
      // texel 0.
      const int col = int(std::floor((u - std::floor(u)) * 4));
      EXPECT_EQ(px(s, x, 0), texel[col]) << c.u_left << ".." << c.u_right << " x=" << x;
    }
    EXPECT_EQ(px(s, 4, 0), kBackground);
  }
  // The two ends once more with the texel named outright, independent of the formula above. The
  // second draw covers the first, and its result is read from the other row.
  Surface* s = make(6, 2, SURFACE_32BIT);
  draw_row(texture32(), 1.0f, 0.0f, s);
  EXPECT_EQ(px(s, 0, 0), texel[3]) << "u = 1.0 at the span's end: the last texel";
  draw_row(texture32(), 0.0f, 1.0f, s);
  EXPECT_EQ(px(s, 0, 1), texel[0]) << "u = 0.0: the first texel";
}

// No exact texel can be expected at such sizes. A colour outside the four would mean a read beyond
// the texture, and the background would mean that nothing was drawn.
TEST_F(RasterTexture, HugeOrInvalidCoordinatesStayInsideTheTexture) {
  Surface* s = make(6, 2, SURFACE_32BIT);
  draw_row(texture32(), -3e9f, 7e12f, s);
  draw_row(texture32(), NAN, INFINITY, s);
  for (int x = 0; x < 4; ++x)
    EXPECT_NE(std::find(std::begin(texel), std::end(texel), px(s, x, 0)), std::end(texel));
}

TEST_F(RasterTexture, EightBitTexturesAndTargets) {
  RGBcolor pal[256] = {};
  // The channels follow different rules so that a wrong index or a swapped channel shows: index 17
  // is blue 17, green 238, red 8.
  for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
  Surface* tex = make(4, 1, SURFACE_8BIT);
  const uint8_t idx[4] = {0, 17, 99, 250};
  std::copy(idx, idx + 4, tex->pixels8());

  // Onto an 8-bit target without blending the indices are copied; the
  // colour key leaves index 0 alone.
  Surface* t8 = make(6, 2, SURFACE_8BIT, 7);
  opts.color_key0 = 1;
  draw_cells(tex, t8, pal);
  EXPECT_EQ(px8(t8, 0, 0), 7);
  EXPECT_EQ(px8(t8, 1, 0), 17);
  EXPECT_EQ(px8(t8, 2, 0), 99);
  EXPECT_EQ(px8(t8, 3, 0), 250);

  // Onto a 32-bit target the palette gives the colours, index 0 included
  // without the key.
  opts.color_key0 = 0;
  Surface* t32 = make(6, 2, SURFACE_32BIT);
  draw_cells(tex, t32, pal);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(px(t32, x, 0), word_of(pal[idx[x]])) << x;

  // An 8-bit texture without a palette draws nothing.
  Surface* untouched = make(6, 2, SURFACE_32BIT);
  draw_cells(tex, untouched, nullptr);
  EXPECT_EQ(px(untouched, 1, 0), kBackground);
}

TEST_F(RasterTexture, TextureColourMultipliesEveryChannel) {
  Surface* s = make(6, 2, SURFACE_32BIT);
  // In member order this is blue 128, green 255, red 64. The products are divided by 255 and cut,
  // not rounded: blue 0xAA (170) gives 170 * 128 / 255 = 85.
  const RGBcolor vc{128, 255, 64, 255};
  const TexColorVertex q[4] = {{0, 0, 0.0f, 0.5f, vc},
                               {4, 0, 1.0f, 0.5f, vc},
                               {4, 2, 1.0f, 0.5f, vc},
                               {0, 2, 0.0f, 0.5f, vc}};
  rasterQuadTextureColor(q, texture32(), nullptr, nullptr, s, &opts);
  for (int x = 0; x < 4; ++x) {
    const RGBcolor t = colour_of(texel[x]);
    const RGBcolor got = colour_of(px(s, x, 0));
    EXPECT_EQ(got.b, t.b * 128 / 255) << x;
    EXPECT_EQ(got.g, t.g * 255 / 255) << x;
    EXPECT_EQ(got.r, t.r * 64 / 255) << x;
    EXPECT_EQ(got.a, 255) << x;
  }
}

TEST_F(Raster, BlendingOfOneOpaqueTriangle) {
  const ColorVertex tri[3] = {{0, 0, colour_of(0xFF204080)},
                              {10, 0, colour_of(0xFF204080)},
                              {0, 10, colour_of(0xFF204080)}};
  // Blending asked for at full opacity in normal mode: the same as none.
  Surface* plain = make(10, 10, SURFACE_32BIT);
  rasterTriangleColor(tri, nullptr, plain, &opts);
  Surface* blended = make(10, 10, SURFACE_32BIT);
  opts.with_blending = 1;
  rasterTriangleColor(tri, nullptr, blended, &opts);
  EXPECT_TRUE(std::equal(plain->pixels32(), plain->pixels32() + 100, blended->pixels32()));
  EXPECT_EQ(px(blended, 1, 1), 0xFF204080u);

  // Opacity 0 changes nothing.
  Surface* none = make(10, 10, SURFACE_32BIT);
  opts.opacity = 0;
  rasterTriangleColor(tri, nullptr, none, &opts);
  // Nor does an opacity that is not a number.
  opts.opacity = NAN;
  rasterTriangleColor(tri, nullptr, none, &opts);
  EXPECT_TRUE(std::all_of(none->pixels32(), none->pixels32() + 100,
                          [](uint32_t p) { return p == kBackground; }));

  // Opacity 0.5: alpha_scale 127, so every vertex alpha is 127 and the
  // weight 127 * 256 / 255 = 127, in each blend mode.
  struct Case {
    int32_t mode;
    int (*channel)(int d, int s, int w);
  };
  // Traced for red, 0x20 over 0xC0 at weight 127: normal gives (4064 + 24768) >> 8 = 112, add
  // gives 192 + 15 = 207, multiply gives (24768 + 3048) >> 8 = 108.
  const Case modes[] = {
      {blendNormal, [](int d, int s, int w) { return (s * w + d * (256 - w)) >> 8; }},
      {blendAdd, [](int d, int s, int w) { return std::min(255, d + ((s * w) >> 8)); }},
      {blendMultiply,
       [](int d, int s, int w) { return (d * (256 - w) + ((s * d * w) >> 8)) >> 8; }},
  };
  opts.opacity = 0.5f;
  for (const Case& m : modes) {
    Surface* s = make(10, 10, SURFACE_32BIT, 0x40C08040);
    opts.blend_mode = m.mode;
    rasterTriangleColor(tri, nullptr, s, &opts);
    const RGBcolor got = colour_of(px(s, 1, 1));
    EXPECT_EQ(got.r, m.channel(0xC0, 0x20, 127)) << m.mode;
    EXPECT_EQ(got.g, m.channel(0x80, 0x40, 127)) << m.mode;
    EXPECT_EQ(got.b, m.channel(0x40, 0x80, 127)) << m.mode;
    // Normal mode mixes the alpha too: ((129 * 64) >> 8) + 127 = 159. The other two modes keep the
    // target's 0x40.
    const int alpha = m.mode == blendNormal ? std::min(255, (((256 - 127) * 0x40) >> 8) + 127)
                                            : 0x40;
    EXPECT_EQ(got.a, alpha) << m.mode;
  }
}

TEST_F(Raster, TintScalesVertexColoursAndOpacity) {
  const ColorVertex tri[3] = {{0, 0, colour_of(0xFFFFFFFF)},
                              {10, 0, colour_of(0xFFFFFFFF)},
                              {0, 10, colour_of(0xFFFFFFFF)}};
  Surface* s = make(10, 10, SURFACE_32BIT);
  // The vertices are white, so the product with the tint is the tint itself. The cast is needed
  // because the option is a signed 32-bit value.
  opts.tint = int32_t(0xFF804020u);
  rasterTriangleColor(tri, nullptr, s, &opts);
  EXPECT_EQ(px(s, 1, 1), 0xFF804020u);

  // A tint alpha of 0 with blending draws nothing.
  Surface* none = make(10, 10, SURFACE_32BIT);
  opts.tint = 0x00FFFFFF;
  opts.with_blending = 1;
  rasterTriangleColor(tri, nullptr, none, &opts);
  EXPECT_EQ(px(none, 1, 1), kBackground);
}

TEST_F(RasterTexture, SourceAlphaWeights) {
  Surface* tex = make(1, 1, SURFACE_32BIT);
  opts.with_blending = 1;
  opts.src_alpha = 1;
  struct Case {
    uint32_t texel, dest, expected;
  };
  // Weight 255 * 256 / 255 = 256: the source replaces the colour and the
  // destination's alpha becomes 255. Weight 128 * 256 / 255 = 128: halfway.
  const Case cases[] = {
      {0xFF102030, 0x00C0C0C0, 0xFF102030},
      {0x80FF0000, 0x40000000 | 0x0000FF, (((128 * 0x40) >> 8) + 128u) << 24 | 0x7F007F},
  };
  // The texture is a single texel, so u does not matter. In the second case alpha is 32 + 128 =
  // 160, and red and blue are each (255 * 128) >> 8 = 127.
  for (const Case& c : cases) {
    tex->pixels32()[0] = c.texel;
    Surface* s = make(6, 2, SURFACE_32BIT, c.dest);
    draw_row(tex, 0.0f, 1.0f, s);
    EXPECT_EQ(px(s, 1, 0), c.expected) << std::hex << c.texel;
  }
}

TEST_F(Raster, EightBitTargetsMatchThroughTheColourCache) {
  RGBcolor pal[256];
  // Index i is grey i, so a grey level and its index can be compared directly.
  for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(i), uint8_t(i), 255};
  setdrawpalette(pal);
  const RGBcolor grey{100, 100, 100, 255};
  const ColorVertex tri[3] = {{0, 0, grey}, {16, 0, grey}, {0, 16, grey}};

  // Without dithering every pixel is the cached nearest index.
  dither_mode = 2;
  Surface* s = make(16, 16, SURFACE_8BIT, 0);
  rasterTriangleColor(tri, nullptr, s, &opts);
  // The expected index comes from the same cached lookup, so the test does not depend on how
  // finely the cache tells colours apart.
  const int expect = nearcolor_cached(100, 100, 100);
  EXPECT_EQ(px8(s, 0, 0), expect);
  EXPECT_EQ(px8(s, 5, 3), expect);
  EXPECT_EQ(px8(s, 15, 15), 0);

  // A blend onto 8-bit mixes with the destination's draw-palette colour:
  // weight 127 of grey 100 over index 200.
  Surface* b = make(16, 16, SURFACE_8BIT, 200);
  opts.with_blending = 1;
  opts.opacity = 0.5f;
  rasterTriangleColor(tri, nullptr, b, &opts);
  // (12700 + 25800) >> 8 = 150. The target's index 200 counts as grey 200 only because of the
  // palette set above.
  const int mixed = (100 * 127 + 200 * 129) >> 8;
  EXPECT_EQ(px8(b, 2, 2), nearcolor_cached(mixed, mixed, mixed));
  // TearDown does not restore the draw palette, so the test puts the default back itself.
  default_master_palette(pal);
  setdrawpalette(pal);
}

TEST_F(Raster, DitheringPassesErrorFromOddPhasePixels) {
  // A palette of black and white only, so that grey 110 must dither.
  RGBcolor pal[256];
  for (int i = 0; i < 256; ++i)
    pal[i] = i < 128 ? RGBcolor{0, 0, 0, 255} : RGBcolor{255, 255, 255, 255};
  setdrawpalette(pal);
  const RGBcolor grey{110, 110, 110, 255};
  // One span per row: row 0 covers pixels 0..55, row 1 pixels 0..39.
  const ColorVertex tri[3] = {{0, 0, grey}, {64, 0, grey}, {0, 4, grey}};
  // The slanted edge is at x = 64 - 16y. At the row centres 0.5 and 1.5 that is 56 and 40, and the
  // pixel centred just past it is left out.
  const int row_end[2] = {56, 40};
  for (int32_t mode : {0, 1}) {
    dither_mode = mode;
    Surface* s = make(64, 4, SURFACE_8BIT, 0);
    rasterTriangleColor(tri, nullptr, s, &opts);
    for (int row = 0; row < 2; ++row) {
      // The hand-over: the phase starts at (row XOR first x) AND 1; odd
      // phases pass on k/4 of their error, even phases nothing.
      int err = 0, phase = row & 1, whites = 0;
      for (int x = 0; x < row_end[row]; ++x) {
        const int c = std::clamp(110 + err, 0, 255);
        const int idx = nearcolor_cached(c, c, c);
        ASSERT_EQ(px8(s, x, row), idx) << "mode " << mode << " at " << x << "," << row;
        const int k = mode == 1 ? 1 : 2 + (row & x & 1);
        // In mode 1, row 1 starts at an odd phase: 110 matches black and passes on 110 / 4 = 27,
        // so the next pixel looks up 137, which is nearer to white. In mode 0 k is 2 there and 55
        // is passed on.
        err = phase ? (c - pal[idx].r) * k / 4 : 0;
        phase ^= 1;
        whites += idx >= 128;
      }
      // Guards the test itself: if the passed error never tipped a pixel to white, an undithered
      // row would match the expectation as well.
      EXPECT_GT(whites, 0) << "mode " << mode << ": no dithering happened";
      EXPECT_EQ(px8(s, row_end[row], row), 0);
    }
  }
  default_master_palette(pal);
  setdrawpalette(pal);
}

TEST_F(Raster, MissingArgumentsDrawNothing) {
  Surface* s = make(8, 8, SURFACE_32BIT);
  Surface* tex = make(2, 2, SURFACE_32BIT, 0xFFFFFFFF);
  const ColorVertex cv[4] = {{0, 0, colour_of(kInk)}, {8, 0, colour_of(kInk)},
                             {8, 8, colour_of(kInk)}, {0, 8, colour_of(kInk)}};
  const TexVertex tv[4] = {{0, 0, 0, 0}, {8, 0, 1, 0}, {8, 8, 1, 1}, {0, 8, 0, 1}};
  // Each call withholds one thing it needs: vertices, target, options or texture. One look at the
  // end is enough for the lot, as these shapes would leave ink or white on the target.
  rasterTriangleColor(nullptr, nullptr, s, &opts);
  rasterTriangleColor(cv, nullptr, nullptr, &opts);
  rasterTriangleColor(cv, nullptr, s, nullptr);
  rasterQuadColor(nullptr, nullptr, s, &opts);
  rasterTriangleTexture(tv, nullptr, nullptr, nullptr, s, &opts);
  rasterQuadTexture(tv, nullptr, nullptr, nullptr, s, &opts);
  rasterQuadTextureColor(nullptr, tex, nullptr, nullptr, s, &opts);
  const ColorVertex bad[3] = {{NAN, 0, colour_of(kInk)}, {8, 0, colour_of(kInk)},
                              {0, INFINITY, colour_of(kInk)}};
  rasterTriangleColor(bad, nullptr, s, &opts);
  EXPECT_TRUE(std::all_of(s->pixels32(), s->pixels32() + 64,
                          [](uint32_t p) { return p == kBackground; }));
}

TEST_F(Raster, TheBackEndTableForwardsToTheRasteriser) {
  set_gfxio_defaults();
  Surface* s = make(8, 8, SURFACE_32BIT);
  const ColorVertex tri[3] = {{0, 0, colour_of(kInk)}, {4, 0, colour_of(kInk)},
                              {0, 4, colour_of(kInk)}};
  // Goes through the gfx_ entry points instead of calling the rasteriser by name. One pixel inside
  // each shape is enough here, since exact coverage is tested above.
  gfx_renderTriangleColor(tri, nullptr, s, &opts);
  EXPECT_EQ(px(s, 0, 0), kInk);
  const ColorVertex quad[4] = {{4, 4, colour_of(kInk)}, {8, 4, colour_of(kInk)},
                               {8, 8, colour_of(kInk)}, {4, 8, colour_of(kInk)}};
  gfx_renderQuadColor(quad, nullptr, s, &opts);
  EXPECT_EQ(px(s, 7, 7), kInk);
}

}  // namespace
