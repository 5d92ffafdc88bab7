/*
 * Checks reference-counted pixel surfaces in 8-bit and 32-bit form, from creation to release. The
 * early tests follow ownership: views, Frame views and wrappers show another object's pixels, and
 * a live count taken before each test must be reached again after it. The later tests cover byte
 * conversion, scaling, assignment, copying and duplication on surfaces a few pixels wide, so that
 * every expected value can be worked out by hand. The copy tests build a DrawOptions with one of
 * two small helpers and compare the destination with a background colour filled in beforehand.
 * Surfaces are released by hand at the end of each test, since no holder object does it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/colormatch.h"
#include "gfx/drawopts.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"

namespace {

// Owns one reference and checks that the registry is back where it started.
class Surfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    set_gfxio_defaults();
    // A baseline and not an assumed zero: Surfaces that were alive before the test are not counted
    // as its leaks. Tests that check the count do so relative to this value.
    live_at_start = live_surface_count();
  }
  void TearDown() override { EXPECT_EQ(live_surface_count(), live_at_start) << "a Surface leaked"; }

  // Hands the caller the only reference, which must go back through gfx_surfaceDestroy. EXPECT is
  // used because the fatal ASSERT macros work only in functions returning void; after a failed
  // create the caller gets whatever is in s, which starts as null.
  static Surface* make(int w, int h, int format) {
    Surface* s = nullptr;
    EXPECT_EQ(gfx_surfaceCreate(w, h, format, SURFACE_USAGE_GRAPHICS, &s), 0);
    return s;
  }
  // Pitch counts pixels, not bytes, so the same index formula serves both depths. With a pitch of
  // 5, pixel (2, 1) is element 1 * 5 + 2 = 7. There is no bounds check.
  static uint32_t& px32(Surface* s, int x, int y) { return s->pixels32()[y * s->pitch + x]; }
  static uint8_t& px8(Surface* s, int x, int y) { return s->pixels8()[y * s->pitch + x]; }

  int live_at_start = 0;
};

TEST_F(Surfaces, CreateGivesZeroedOwnedPixels) {
  Surface* s = make(5, 3, SURFACE_32BIT);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 5);
  EXPECT_EQ(s->height, 3);
  EXPECT_EQ(s->pitch, 5);
  EXPECT_EQ(s->refcount, 1);
  EXPECT_EQ(s->isview, 0);
  EXPECT_EQ(s->usage, SURFACE_USAGE_GRAPHICS);
  EXPECT_EQ(s->mask, nullptr);
  for (int i = 0; i < 15; i++) EXPECT_EQ(s->pixels32()[i], 0u);
  EXPECT_TRUE(surface_is_live(s));
  EXPECT_EQ(live_surface_count(), live_at_start + 1);
  // Destroying sets s to null, so the address is kept here to ask the registry about it. It serves
  // as a lookup key only; the test must not read through it.
  Surface* gone = s;
  EXPECT_EQ(gfx_surfaceDestroy(&s), 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_FALSE(surface_is_live(gone));

  Surface* s8 = make(0, 0, SURFACE_8BIT);   // empty is allowed
  ASSERT_NE(s8, nullptr);
  gfx_surfaceDestroy(&s8);
}

TEST_F(Surfaces, BadArgumentsAreRefused) {
  LogCapture log;
  EXPECT_EQ(surfaceCreate_SW(2, 2, SURFACE_8BIT, 2, nullptr), -1);
  EXPECT_EQ(surfaceCreateView_SW(nullptr, 0, 0, 1, 1, nullptr), -1);
  EXPECT_EQ(surfaceCreatePixelsView(nullptr, 1, 1, 1, 0, nullptr), -1);
  EXPECT_EQ(gfx_surfaceDestroy(nullptr), -1);
  // An empty holder is a normal case and gives 0, while a null pointer to the holder, as in the
  // line above, is an error and gives -1.
  Surface* none = nullptr;
  EXPECT_EQ(gfx_surfaceDestroy(&none), 0);
  // A marker address that is never dereferenced. If a refused create wrote anything to the out
  // pointer, even null, the comparison below would notice; a null start value would hide that.
  // Nothing is made, so nothing is destroyed at the end.
  Surface* s = reinterpret_cast<Surface*>(1);
  EXPECT_EQ(surfaceCreate_SW(-1, 2, SURFACE_8BIT, 2, &s), -1);
  EXPECT_EQ(s, reinterpret_cast<Surface*>(1)) << "nothing made";
  // Beyond the 2^29 - 1 pixels of a 32-bit Surface: an allocation failure.
  EXPECT_EQ(surfaceCreate_SW(1 << 15, 1 << 14, SURFACE_32BIT, 2, &s), -1);
  // Taken once after all the calls, so that each message can be searched for by the name of the
  // function that must have written it.
  const std::string text = log.text();
  EXPECT_NE(text.find("surfaceCreate_SW: NULL out ptr"), std::string::npos);
  EXPECT_NE(text.find("surfaceCreateView_SW: NULL out ptr"), std::string::npos);
  EXPECT_NE(text.find("surfaceCreatePixelsView: NULL out ptr"), std::string::npos);
  EXPECT_NE(text.find("surfaceDestroy_SW: NULL in ptr"), std::string::npos);
}

TEST_F(Surfaces, ViewIsClippedToItsBase) {
  Surface* base = make(8, 6, SURFACE_32BIT);
  // Marks column 0 of row 2, the pixel where a view requested at (-3, 2) has to begin once its
  // left edge is clipped.
  px32(base, 0, 2) = 0xAABBCCDD;
  struct Case {
    int x, y, w, h;
    int want_w, want_h;
  } cases[] = {
      {-3, 2, 10, 2, 7, 2},   // starts at column 0, width reduced by 3
      {2, 1, 100, 100, 6, 5},
      {0, -10, 4, 4, 4, 0},
      {9, 0, 4, 4, 0, 4},     // beyond the right edge: empty
  };
  // Each size is what remains inside the 8 by 6 base. For (2, 1, 100, 100) that is 8 - 2 = 6 by 6
  // - 1 = 5. A rectangle wholly above or to the right gets a size of 0, never a negative one, and
  // the call still succeeds.
  for (const Case& c : cases) {
    Surface* view = nullptr;
    ASSERT_EQ(gfx_surfaceCreateView(base, c.x, c.y, c.w, c.h, &view), 0);
    EXPECT_EQ(view->width, c.want_w) << c.x << "," << c.y;
    EXPECT_EQ(view->height, c.want_h) << c.x << "," << c.y;
    // A view keeps the pitch of its base whatever its own width, because its rows lie as far apart
    // in memory as those of the base.
    EXPECT_EQ(view->pitch, 8);
    EXPECT_EQ(view->isview, 1);
    EXPECT_EQ(view->base_surf, base);
    // The view holds a reference to its base, and destroying the view gives it back. The count is
    // checked in every round so that a leak shows at the case that caused it.
    EXPECT_EQ(base->refcount, 2);
    gfx_surfaceDestroy(&view);
    EXPECT_EQ(base->refcount, 1);
  }
  Surface* view = nullptr;
  gfx_surfaceCreateView(base, -3, 2, 10, 2, &view);
  EXPECT_EQ(view->pixels32()[0], 0xAABBCCDDu) << "column 0 of row 2";
  gfx_surfaceDestroy(&view);
  gfx_surfaceDestroy(&base);
}

TEST_F(Surfaces, ViewOfAViewKeepsItsOwnBaseAndBasesLiveOn) {
  Surface* base = make(4, 4, SURFACE_8BIT);
  // The mask must come from the C allocator, as it is released together with the Surface that owns
  // it. Views only point into it.
  base->mask = static_cast<uint8_t*>(std::calloc(16, 1));   // freed with the base
  px8(base, 2, 2) = 42;
  base->mask[2 * 4 + 2] = 1;
  Surface* v1 = nullptr;
  Surface* v2 = nullptr;
  gfx_surfaceCreateView(base, 1, 1, 3, 3, &v1);
  gfx_surfaceCreateView(v1, 1, 1, 2, 2, &v2);
  // The second view refers to the first view, not to the Surface at the bottom. The offsets add
  // up: (1, 1) within (1, 1) is (2, 2) in the base, element 2 * 4 + 2 = 10, for the pixels and the
  // mask alike.
  EXPECT_EQ(v2->base_surf, v1);
  EXPECT_EQ(v2->pixels8()[0], 42);
  EXPECT_EQ(v2->mask[0], 1);
  // Dropping the base and the first view first: v2 still holds them.
  gfx_surfaceDestroy(&base);
  gfx_surfaceDestroy(&v1);
  EXPECT_EQ(v2->pixels8()[0], 42);
  // All three records are still alive although two holders are gone: v2 holds v1, and v1 holds the
  // base.
  EXPECT_EQ(live_surface_count(), live_at_start + 3);
  gfx_surfaceDestroy(&v2);   // releases the chain exactly once each
  EXPECT_EQ(live_surface_count(), live_at_start);
}

TEST_F(Surfaces, PixelsViewOwnsNothing) {
  std::vector<uint32_t> pixels(6, 0x01020304);
  Surface* s = nullptr;
  // Width 2, height 2 and pitch 3 over six elements: the view covers elements 0, 1, 3 and 4, while
  // 2 and 5 are padding that a fill must leave alone.
  ASSERT_EQ(gfx_surfaceCreatePixelsView(pixels.data(), 2, 2, 3, SURFACE_32BIT, &s), 0);
  EXPECT_EQ(s->usage, 2);
  EXPECT_EQ(s->isview, 1);
  EXPECT_EQ(s->pitch, 3);
  EXPECT_TRUE(surface_is_live(s));
  EXPECT_EQ(gfx_surfaceFill(7, nullptr, s), 0);
  EXPECT_EQ(pixels[0], 7u);
  EXPECT_EQ(pixels[2], 0x01020304u) << "beyond the width, inside the pitch";
  gfx_surfaceDestroy(&s);   // the vector frees its own memory
}

TEST_F(Surfaces, FrameViewShowsTheFramesPixels) {
  Frame* f = frame_new(3, 2, 1, true, true);
  ASSERT_NE(f, nullptr);
  f->image[4] = 9;
  Surface* s = nullptr;
  ASSERT_EQ(gfx_surfaceCreateFrameView(f, &s), 0);
  EXPECT_EQ(s->width, 3);
  EXPECT_EQ(s->height, 2);
  EXPECT_EQ(s->format, SURFACE_8BIT);
  EXPECT_EQ(s->usage, 0);
  EXPECT_EQ(s->pixels, f->image);
  EXPECT_EQ(s->mask, f->mask);
  EXPECT_EQ(s->base_frame, f);
  // One reference belongs to the test and one to the view. After frame_unload below only the
  // view's is left, so destroying the view is what finally lets the Frame go.
  EXPECT_EQ(f->refcount, 2);
  EXPECT_FALSE(surface_is_live(s)) << "Frame views are not in the registry";
  frame_unload(&f);   // the view keeps the Frame alive
  EXPECT_EQ(s->pixels8()[4], 9);
  gfx_surfaceDestroy(&s);

  // A Surface-backed Frame gives a view of its Surface.
  Surface* backing = make(4, 4, SURFACE_32BIT);
  // The Frame takes a reference of its own to the backing Surface, so the test still has to
  // release the one it got from make.
  Frame* f32 = frame_with_surface(backing);
  ASSERT_NE(f32, nullptr);
  ASSERT_EQ(gfx_surfaceCreateFrameView(f32, &s), 0);
  EXPECT_EQ(s->base_surf, backing);
  EXPECT_EQ(s->base_frame, nullptr);
  EXPECT_TRUE(surface_is_live(s));
  gfx_surfaceDestroy(&s);
  frame_unload(&f32);
  gfx_surfaceDestroy(&backing);
}

TEST_F(Surfaces, WrapperOfAFrameDescribesItForOneCall) {
  Frame* f = frame_new(5, 4, 1, true);
  Surface wrapper;
  ASSERT_EQ(surface_wrap_frame(f, &wrapper), 0);
  // The wrapper lives on the stack and must never reach a count of zero, which would free it. The
  // high starting count lets a callee release it like any other Surface: 999 just becomes 998. It
  // holds no reference to the Frame, so it must not be used after the Frame is gone.
  EXPECT_EQ(wrapper.refcount, 999);
  EXPECT_EQ(wrapper.pitch, f->pitch);
  EXPECT_EQ(wrapper.pixels, f->image);
  EXPECT_EQ(wrapper.base_frame, f);
  EXPECT_EQ(f->refcount, 1) << "no reference taken";
  Surface* holder = &wrapper;
  gfx_surfaceDestroy(&holder);   // releasing it once frees nothing
  EXPECT_EQ(wrapper.refcount, 998);
  EXPECT_EQ(f->refcount, 1);
  frame_unload(&f);

  Surface* backing = make(2, 2, SURFACE_32BIT);
  Frame* f32 = frame_with_surface(backing);
  Surface untouched;
  // A recognisable value: a result of 1 means that the Frame already has a Surface and the wrapper
  // was not filled in, so 77 must survive.
  untouched.width = 77;
  EXPECT_EQ(surface_wrap_frame(f32, &untouched), 1);
  EXPECT_EQ(untouched.width, 77);
  frame_unload(&f32);
  gfx_surfaceDestroy(&backing);
}

TEST_F(Surfaces, ReleasingAFreedRecordIsReportedAndFreesNothing) {
  LogCapture log;
  // A record already marked as freed (as a stale copy of a holder would see it).
  Surface stale;
  // Built on the stack, so the record can be read after the release. The width and height are set
  // because the report prints them. The call still returns 0 and clears the holder, but leaves the
  // mark as it is.
  stale.refcount = SURFACE_FREED_MARK;
  stale.width = 3;
  stale.height = 4;
  Surface* holder = &stale;
  EXPECT_EQ(gfx_surfaceDestroy(&holder), 0);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(stale.refcount, SURFACE_FREED_MARK);
  EXPECT_EQ(log.count(" 3*4 already freed!"), 1) << log.text();
}

TEST_F(Surfaces, DumpListsTheLiveSurfaces) {
  LogCapture log;
  Surface* a = make(3, 2, SURFACE_32BIT);
  Surface* v = nullptr;
  gfx_surfaceCreateView(a, 0, 0, 1, 1, &v);
  // The dump returns the number of registered Surfaces. The first one shows refc=2, one reference
  // for the test and one for the view; the view itself shows refc=1.
  EXPECT_EQ(dump_surfaces(), live_at_start + 2);
  const std::string text = log.text();
  EXPECT_NE(text.find(std::to_string(live_at_start + 2) + " Surfaces:"), std::string::npos);
  EXPECT_NE(text.find(" 3*2 refc=2 view=0 32bit=1 base_surf="), std::string::npos) << text;
  EXPECT_NE(text.find(" 1*1 refc=1 view=1 32bit=1 base_surf="), std::string::npos) << text;
  gfx_surfaceDestroy(&v);
  gfx_surfaceDestroy(&a);
}

TEST_F(Surfaces, ByteBuffersRoundTrip) {
  const uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
  Surface* s = surface32_from_bytes(rgb, 2, 1, 3);
  ASSERT_NE(s, nullptr);
  // Bytes come in as red, green, blue and are packed as 0xAARRGGBB with alpha 255: 10, 20, 30
  // become 0A, 14, 1E.
  EXPECT_EQ(px32(s, 0, 0), 0xFF0A141Eu);
  EXPECT_EQ(px32(s, 1, 0), 0xFF28323Cu);
  uint8_t* back = surface32_to_bytes(s, 3);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::memcmp(back, rgb, 6), 0);
  // The returned buffer is allocated with the C allocator and belongs to the caller.
  std::free(back);
  // With one byte per pixel only the red channel is written out. In the other direction, below, a
  // single byte is repeated in all three channels: 200 becomes C8C8C8.
  uint8_t* reds = surface32_to_bytes(s, 1);
  EXPECT_EQ(reds[0], 10);
  EXPECT_EQ(reds[1], 40);
  std::free(reds);
  gfx_surfaceDestroy(&s);

  const uint8_t grey[] = {7, 200};
  s = surface32_from_bytes(grey, 1, 2, 1);
  EXPECT_EQ(px32(s, 0, 0), 0xFF070707u);
  EXPECT_EQ(px32(s, 0, 1), 0xFFC8C8C8u);
  gfx_surfaceDestroy(&s);

  Surface* s8 = make(1, 1, SURFACE_8BIT);
  EXPECT_EQ(surface32_to_bytes(s8, 3), nullptr);
  EXPECT_EQ(surface32_to_bytes(nullptr, 3), nullptr);
  gfx_surfaceDestroy(&s8);
}

TEST_F(Surfaces, ScaleAveragesAreas) {
  Surface* s = make(2, 1, SURFACE_32BIT);
  px32(s, 0, 0) = 0x000A0A0A;
  px32(s, 1, 0) = 0x00141414;
  Surface* half = surface_scale(s, 1, 1);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(px32(half, 0, 0), 0xFF0F0F0Fu) << "(10 + 20) / 2 = 15, alpha 255";
  Surface* twice = surface_scale(s, 4, 2);
  ASSERT_NE(twice, nullptr);
  const uint32_t want[4] = {0xFF0A0A0A, 0xFF0A0A0A, 0xFF141414, 0xFF141414};
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(px32(twice, x, y), want[x]) << x << "," << y;
  // Three into two: each output pixel covers one and a half source pixels.
  Surface* three = make(3, 1, SURFACE_32BIT);
  px32(three, 0, 0) = 0x00000000;
  px32(three, 1, 0) = 0x00000064;   // blue 100
  px32(three, 2, 0) = 0x000000C8;   // blue 200
  // A whole source pixel weighs 4096 and a half one 2048, 6144 in all. The left output is 204800 /
  // 6144 = 33 and the right one 1024000 / 6144 = 166, both rounded down.
  Surface* two = surface_scale(three, 2, 1);
  EXPECT_EQ(px32(two, 0, 0) & 0xFF, (0 * 4096 + 100 * 2048) / 6144u);
  EXPECT_EQ(px32(two, 1, 0) & 0xFF, (100 * 2048 + 200 * 4096) / 6144u);
  // A huge upscale of a tiny Surface still works.
  Surface* big = surface_scale(s, 10000, 1);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(px32(big, 0, 0), 0xFF0A0A0Au);
  EXPECT_EQ(px32(big, 9999, 0), 0xFF141414u);
  for (Surface** p : {&half, &twice, &three, &two, &big, &s}) gfx_surfaceDestroy(p);
}

TEST_F(Surfaces, ScaleRefusesBadInput) {
  LogCapture log;
  Surface* s8 = make(2, 2, SURFACE_8BIT);
  EXPECT_EQ(surface_scale(s8, 1, 1), nullptr);
  // Width and height differ so that the message shows the two in the right order.
  Surface* s32 = make(2, 3, SURFACE_32BIT);
  EXPECT_EQ(surface_scale(s32, 0, 5), nullptr);
  EXPECT_NE(log.text().find("surface_scale: input must be 32-bit Surface"), std::string::npos);
  EXPECT_NE(log.text().find("surface_scale: invalid dest size 0*5 (src size 2*3)"),
            std::string::npos)
      << log.text();
  gfx_surfaceDestroy(&s8);
  gfx_surfaceDestroy(&s32);
}

TEST_F(Surfaces, AssignReleasesTheOldOne) {
  Surface* a = make(1, 1, SURFACE_8BIT);
  Surface* b = make(1, 1, SURFACE_8BIT);
  Surface* var = a;
  // The variable takes over the caller's reference to b without adding another, and drops the one
  // it had to a. Destroying var is therefore the only release needed; destroying a or b as well
  // would release them twice.
  EXPECT_EQ(surface_assign(&var, b), b);
  EXPECT_EQ(var, b);
  EXPECT_FALSE(surface_is_live(a));
  gfx_surfaceDestroy(&var);
}

// ---- surfaceCopy_SW ------------------------------------------------------------------------

DrawOptions opts_keyed(bool key) {
  DrawOptions o;
  o.color_key0 = key;
  return o;
}
// Leaves color_key0 at its default, which is off: the 8-bit test below relies on this when a pixel
// with a zero mask is still copied.
DrawOptions opts_blend(float opacity, int mode) {
  DrawOptions o;
  o.with_blending = 1;
  o.opacity = opacity;
  o.blend_mode = mode;
  return o;
}

TEST_F(Surfaces, Copy8To8KeysByMaskOrValueAndRemaps) {
  Surface* src = make(3, 1, SURFACE_8BIT);
  px8(src, 0, 0) = 0;
  px8(src, 1, 0) = 1;
  px8(src, 2, 0) = 2;
  Surface* dest = make(3, 1, SURFACE_8BIT);
  Palette16* pal16 = palette16_new();
  pal16->col[1] = 11;
  pal16->col[2] = 12;

  struct Case {
    bool key;
    Palette16* pal;
    uint8_t want[3];
  } cases[] = {
      {false, nullptr, {0, 1, 2}},     // rows copied whole
      {true, nullptr, {9, 1, 2}},      // value 0 is transparent
      {false, pal16, {0, 11, 12}},     // every pixel remapped (col 0 is 0)
      {true, pal16, {9, 11, 12}},
  };
  for (const Case& c : cases) {
    // No source value or remapped value is 9, so a 9 left in the destination means that the pixel
    // was skipped.
    gfx_surfaceFill(9, nullptr, dest);
    DrawOptions o = opts_keyed(c.key);
    ASSERT_EQ(gfx_surfaceCopy(nullptr, src, nullptr, c.pal, nullptr, dest, &o), 0);
    for (int x = 0; x < 3; x++) EXPECT_EQ(px8(dest, x, 0), c.want[x]) << c.key << " " << x;
  }
  // With a mask the mask decides: pixel 0 (value 0) opaque, pixel 2 transparent.
  src->mask = static_cast<uint8_t*>(std::calloc(3, 1));
  src->mask[0] = 1;
  src->mask[1] = 1;
  gfx_surfaceFill(9, nullptr, dest);
  DrawOptions keyed = opts_keyed(true);
  gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, dest, &keyed);
  EXPECT_EQ(px8(dest, 0, 0), 0);
  EXPECT_EQ(px8(dest, 1, 0), 1);
  EXPECT_EQ(px8(dest, 2, 0), 9);
  // 8 -> 8 never blends.
  DrawOptions blended = opts_blend(0.5f, blendNormal);
  // Pixel 2 goes from 9 to exactly 2: the half opacity is ignored, and so is the mask, because
  // keying is off.
  gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, dest, &blended);
  EXPECT_EQ(px8(dest, 2, 0), 2);
  palette16_unload(&pal16);
  gfx_surfaceDestroy(&src);
  gfx_surfaceDestroy(&dest);
}

TEST_F(Surfaces, Copy8To32ThroughThePalette) {
  RGBcolor pal[256] = {};
  // RGBcolor lists blue, green, red, alpha, so entry 3 with {30, 20, 10, 128} is 0x800A141E. Entry
  // 0 differs from the fill colour, which makes a drawn index 0 distinguishable from a skipped
  // one.
  pal[0] = RGBcolor{1, 1, 1, 255};
  pal[3] = RGBcolor{30, 20, 10, 128};
  pal[7] = RGBcolor{70, 60, 50, 255};
  Surface* src = make(2, 1, SURFACE_8BIT);
  px8(src, 0, 0) = 0;
  px8(src, 1, 0) = 3;
  Surface* dest = make(2, 1, SURFACE_32BIT);

  DrawOptions plain = opts_keyed(false);
  gfx_surfaceFill(0x11111111, nullptr, dest);
  ASSERT_EQ(gfx_surfaceCopy(nullptr, src, pal, nullptr, nullptr, dest, &plain), 0);
  EXPECT_EQ(px32(dest, 0, 0), 0xFF010101u);
  EXPECT_EQ(px32(dest, 1, 0), 0x800A141Eu) << "the whole palette colour, alpha too";

  DrawOptions keyed = opts_keyed(true);
  gfx_surfaceFill(0x11111111, nullptr, dest);
  gfx_surfaceCopy(nullptr, src, pal, nullptr, nullptr, dest, &keyed);
  EXPECT_EQ(px32(dest, 0, 0), 0x11111111u);
  EXPECT_EQ(px32(dest, 1, 0), 0x800A141Eu);

  // A Palette16 picks the master index first: 3 -> 7.
  Palette16* pal16 = palette16_new();
  pal16->col[3] = 7;
  gfx_surfaceCopy(nullptr, src, pal, pal16, nullptr, dest, &keyed);
  EXPECT_EQ(px32(dest, 1, 0), 0xFF323C46u);
  palette16_unload(&pal16);

  // Blending mixes blue, green and red and keeps the destination's alpha.
  gfx_surfaceFill(0x20646464, nullptr, dest);
  // Only the opacity sets the weight, 128 of 256; the alpha of 128 in palette entry 3 plays no
  // part.
  DrawOptions half = opts_blend(0.5f, blendNormal);
  gfx_surfaceCopy(nullptr, src, pal, nullptr, nullptr, dest, &half);
  // red (100 * 128 + 10 * 128) >> 8 = 55, green 60, blue 65
  EXPECT_EQ(px32(dest, 1, 0), 0x20373C41u);

  LogCapture log;
  EXPECT_EQ(gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, dest, &plain), -1);
  EXPECT_TRUE(log.contains("surfaceCopy_SW: NULL palette"));
  gfx_surfaceDestroy(&src);
  gfx_surfaceDestroy(&dest);
}

TEST_F(Surfaces, Copy32To32KeysOnPaletteEntryZero) {
  Surface* src = make(3, 1, SURFACE_32BIT);
  px32(src, 0, 0) = 0xFF000000;   // opaque black: the key
  px32(src, 1, 0) = 0x00000000;   // fully transparent black
  px32(src, 2, 0) = 0xFF102030;
  Surface* dest = make(3, 1, SURFACE_32BIT);
  RGBcolor pal[256] = {};
  // The key is compared with all 32 bits, alpha included. Entry 0 is 0xFF000000 here, so opaque
  // black is skipped while 0x00000000 is copied. Without a palette the two swap roles.
  pal[0] = RGBcolor{0, 0, 0, 255};

  DrawOptions keyed = opts_keyed(true);
  gfx_surfaceFill(0x55555555, nullptr, dest);
  gfx_surfaceCopy(nullptr, src, pal, nullptr, nullptr, dest, &keyed);
  EXPECT_EQ(px32(dest, 0, 0), 0x55555555u);
  EXPECT_EQ(px32(dest, 1, 0), 0x00000000u);
  EXPECT_EQ(px32(dest, 2, 0), 0xFF102030u);

  // Without a palette the key is 0.
  gfx_surfaceFill(0x55555555, nullptr, dest);
  gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, dest, &keyed);
  EXPECT_EQ(px32(dest, 0, 0), 0xFF000000u);
  EXPECT_EQ(px32(dest, 1, 0), 0x55555555u);

  // Unkeyed, unblended: everything. Unkeyed but blended: 0 pixels skipped.
  DrawOptions plain = opts_keyed(false);
  gfx_surfaceFill(0x55555555, nullptr, dest);
  gfx_surfaceCopy(nullptr, src, pal, nullptr, nullptr, dest, &plain);
  EXPECT_EQ(px32(dest, 1, 0), 0u);
  DrawOptions add = opts_blend(1.0f, blendAdd);
  gfx_surfaceFill(0x55555555, nullptr, dest);
  gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, dest, &add);
  EXPECT_EQ(px32(dest, 1, 0), 0x55555555u);
  EXPECT_EQ(px32(dest, 2, 0), 0x55657585u);   // channels added, alpha kept
  gfx_surfaceDestroy(&src);
  gfx_surfaceDestroy(&dest);
}

TEST_F(Surfaces, BlendModesTable) {
  struct Case {
    float opacity;
    int mode;
    uint8_t src, dst, want;
  } cases[] = {
      {0.5f, blendNormal, 200, 100, 150},   // (100 * 128 + 200 * 128) >> 8
      {1.0f, blendAdd, 200, 100, 255},      // clamped
      {0.5f, blendAdd, 100, 100, 150},
      {1.0f, blendMultiply, 128, 200, 100}, // (0 + (256 * 25600 >> 8)) >> 8
      {0.5f, blendMultiply, 255, 255, 254},
      {0.25f, blendNormal, 255, 0, 63},     // weight 64
      {1.0f, blendNormal, 77, 3, 77},       // full opacity, normal: a plain copy
      {2.0f, blendNormal, 77, 3, 77},       // an opacity above 1 acts as 1
  };
  Surface* src = make(1, 1, SURFACE_32BIT);
  Surface* dest = make(1, 1, SURFACE_32BIT);
  // Weights are in 256ths and the results are rounded down. Multiply at half opacity with 255 on
  // 255 gives (255 * 128 + (128 * 65025 >> 8)) >> 8 = (32640 + 32512) >> 8 = 254, one less than
  // white. Normal at a quarter gives 255 * 64 >> 8 = 63.
  for (const Case& c : cases) {
    px32(src, 0, 0) = 0x80000000u | uint32_t(c.src) << 8;   // green only
    px32(dest, 0, 0) = 0x40000000u | uint32_t(c.dst) << 8;
    DrawOptions o = opts_blend(c.opacity, c.mode);
    gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, dest, &o);
    EXPECT_EQ((px32(dest, 0, 0) >> 8) & 0xFF, c.want) << c.opacity << " mode " << c.mode;
  }
  // Zero opacity draws nothing and succeeds.
  px32(dest, 0, 0) = 0x12345678;
  DrawOptions none = opts_blend(0.0f, blendNormal);
  EXPECT_EQ(gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, dest, &none), 0);
  EXPECT_EQ(px32(dest, 0, 0), 0x12345678u);
  gfx_surfaceDestroy(&src);
  gfx_surfaceDestroy(&dest);
}

TEST_F(Surfaces, CopyClipsBothRectangles) {
  Surface* src = make(10, 1, SURFACE_8BIT);
  // Each value is its column plus one, so a result names the source column it came from, and 0 is
  // left to mean untouched.
  for (int x = 0; x < 10; x++) px8(src, x, 0) = uint8_t(x + 1);
  Surface* dest = make(6, 2, SURFACE_8BIT);
  DrawOptions plain = opts_keyed(false);
  // The right and bottom edges of a SurfaceRect are inclusive: {4, 0, 6, 0} is three columns,
  // holding 5, 6 and 7. Clipping one rectangle moves the other by the same amount, so pixels keep
  // their places instead of sliding to the edge. The has_ flags choose between a rectangle and
  // null, which means the whole Surface.
  struct Case {
    bool has_src;
    SurfaceRect srcrect;
    bool has_dest;
    SurfaceRect destrect;
    uint8_t want_row0[6];
  } cases[] = {
      // destrect left -5: the copy starts 5 columns into the source.
      {false, {}, true, {-5, 0, 5, 0}, {6, 7, 8, 9, 10, 0}},
      // srcrect left -2: the destination starts 2 columns in.
      {true, {-2, 0, 3, 0}, false, {}, {0, 0, 1, 2, 3, 4}},
      {true, {4, 0, 6, 0}, true, {1, 0, 100, 100}, {0, 5, 6, 7, 0, 0}},
      {false, {}, true, {6, 0, 9, 1}, {0, 0, 0, 0, 0, 0}},   // wholly outside
  };
  for (const Case& c : cases) {
    gfx_surfaceFill(0, nullptr, dest);
    EXPECT_EQ(gfx_surfaceCopy(c.has_src ? &c.srcrect : nullptr, src, nullptr, nullptr,
                              c.has_dest ? &c.destrect : nullptr, dest, &plain),
              0);
    for (int x = 0; x < 6; x++) EXPECT_EQ(px8(dest, x, 0), c.want_row0[x]) << "column " << x;
    for (int x = 0; x < 6; x++) EXPECT_EQ(px8(dest, x, 1), 0) << "the source has one row";
  }
  LogCapture log;
  EXPECT_EQ(gfx_surfaceCopy(nullptr, nullptr, nullptr, nullptr, nullptr, dest, &plain), -1);
  EXPECT_EQ(gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, dest, nullptr), -1);
  EXPECT_EQ(log.count("surfaceCopy_SW: NULL ptr "), 2);
  gfx_surfaceDestroy(&src);
  gfx_surfaceDestroy(&dest);
}

TEST_F(Surfaces, Copy32To8MatchesTheDrawPalette) {
  // The draw palette is global and outlives this test, so it is saved here and put back at the
  // end. The nearest-colour index is derived from it and has to be rebuilt after both changes, or
  // matching would go by the old colours.
  RGBcolor saved[256];
  std::copy(std::begin(draw_palette), std::end(draw_palette), saved);
  std::fill(std::begin(draw_palette), std::end(draw_palette), RGBcolor{255, 255, 255, 255});
  draw_palette[1] = RGBcolor{0, 0, 250, 255};     // red
  draw_palette[2] = RGBcolor{0, 250, 0, 255};     // green
  draw_palette[3] = RGBcolor{0, 128, 128, 255};   // olive, the red-green mix
  rebuild_nearcolor_index();

  Surface* src = make(2, 1, SURFACE_32BIT);
  px32(src, 0, 0) = 0xFFFF0000;   // red
  px32(src, 1, 0) = 0x00000000;   // transparent: keying does not apply here
  Surface* dest = make(2, 1, SURFACE_8BIT);
  // Both pixels start as index 2, so a change shows that the pixel was written, and the blend
  // below has green to mix with.
  px8(dest, 0, 0) = 2;
  px8(dest, 1, 0) = 2;
  DrawOptions keyed = opts_keyed(true);
  ASSERT_EQ(gfx_surfaceCopy(nullptr, src, draw_palette, nullptr, nullptr, dest, &keyed), 0);
  EXPECT_EQ(px8(dest, 0, 0), 1);
  EXPECT_NE(px8(dest, 1, 0), 2) << "black was matched, not skipped";

  px8(dest, 0, 0) = 2;
  DrawOptions half = opts_blend(0.5f, blendNormal);
  // Index 2 is first turned into its green. Half of each gives red 255 * 128 >> 8 = 127 and green
  // 250 * 128 >> 8 = 125, and the nearest entry to that is the olive one.
  gfx_surfaceCopy(nullptr, src, draw_palette, nullptr, nullptr, dest, &half);
  EXPECT_EQ(px8(dest, 0, 0), 3) << "red over green at half gives the mix";

  LogCapture log;
  EXPECT_EQ(gfx_surfaceCopy(nullptr, src, nullptr, nullptr, nullptr, dest, &keyed), -1);
  EXPECT_TRUE(log.contains("surfaceCopy_SW: NULL palette"));
  gfx_surfaceDestroy(&src);
  gfx_surfaceDestroy(&dest);
  std::copy(std::begin(saved), std::end(saved), draw_palette);
  rebuild_nearcolor_index();
}

TEST_F(Surfaces, DuplicateCopiesPixelsAsTheyAre) {
  Surface* s8 = make(2, 2, SURFACE_8BIT);
  px8(s8, 1, 1) = 5;
  Surface* d8 = surface_duplicate(s8);
  ASSERT_NE(d8, nullptr);
  EXPECT_NE(d8->pixels, s8->pixels);
  EXPECT_EQ(px8(d8, 1, 1), 5);
  EXPECT_EQ(d8->usage, s8->usage);

  Surface* s32 = make(3, 1, SURFACE_32BIT);
  px32(s32, 0, 0) = 0;   // would be skipped by a keyed or blended copy
  px32(s32, 2, 0) = 0x80FFFFFF;
  Surface* d32 = surface_duplicate(s32);
  // Clearing the source before reading the copy proves that the duplicate has pixels of its own.
  // The alpha of 0x80 must come through unchanged.
  gfx_surfaceFill(0, nullptr, s32);
  EXPECT_EQ(px32(d32, 2, 0), 0x80FFFFFFu);
  EXPECT_EQ(surface_duplicate(nullptr), nullptr);
  for (Surface** p : {&s8, &d8, &s32, &d32}) gfx_surfaceDestroy(p);
}

}  // namespace
