// Frames: construction, views, reference counting and freeing, copies and
// conversions, in-place changes, frame id lookup and the video page slots.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"

namespace {

// The length is passed on because pixel value 0 is common, and a string built from the pointer
// alone would end at the first one.
std::string bytes_of(const uint8_t* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}
// Rows of a Frame's image (within w) joined, whatever its pitch.
std::string image_rows(const Frame* f, const uint8_t* plane = nullptr) {
  // A plane passed in, such as the mask, must have the frame's own pitch and height. Bytes between
  // w and pitch are left out, so a view and its compact copy give equal strings.
  if (!plane) plane = f->image;
  std::string s;
  for (int y = 0; y < f->h; ++y) s += bytes_of(plane + y * f->pitch, f->w);
  return s;
}
// Numbers run by the frame's own width, not its pitch, so filling a view leaves the pixels around
// it alone. In a 10-wide frame, (2, 2) gets 1 + 20 + 2 = 23. Values above 255 wrap.
void fill_counting(Frame* f, int start = 1) {
  for (int y = 0; y < f->h; ++y)
    for (int x = 0; x < f->w; ++x) f->image[y * f->pitch + x] = uint8_t(start + y * f->w + x);
}

// Gives each test a log capture and a check on the live record count. Records are counted per
// array element, so a frame array of 3 counts as 3.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { live_at_start = live_frame_record_count(); }
  void TearDown() override {
    // Every test releases what it made: nothing may be left or freed twice.
    EXPECT_EQ(live_frame_record_count(), live_at_start);
  }
  LogCapture log;
  int64_t live_at_start = 0;
};

// ---- Construction -------------------------------------------------------------------------

TEST_F(FrameTest, NewArrayHasItsInvariants) {
  // After the array length come flags for cleared pixels, a mask, a surface in place of pixels,
  // and a frame with no pixel storage at all.
  Frame* f = frame_new(5, 3, 3, true, true);
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f[i].w, 5);
    EXPECT_EQ(f[i].h, 3);
    EXPECT_EQ(f[i].pitch, 5);
    EXPECT_EQ(f[i].refcount, 1);
    EXPECT_EQ(f[i].arraylen, 3);
    EXPECT_EQ(f[i].frameid, i);
    EXPECT_EQ(f[i].defpal, -1);
    // Only the elements after the first carry the flag. It lets the release functions refuse an
    // element, because the array is released through element 0.
    EXPECT_EQ(f[i].flags, i ? FRAME_ARRAYELEM : 0);
    ASSERT_NE(f[i].image, nullptr);
    ASSERT_NE(f[i].mask, nullptr);
    EXPECT_EQ(bytes_of(f[i].image, 15), std::string(15, '\0'));
    EXPECT_EQ(bytes_of(f[i].mask, 15), std::string(15, '\0'));
  }
  EXPECT_EQ(live_frame_record_count(), live_at_start + 3);
  frame_unload(&f);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(live_frame_record_count(), live_at_start);

  // Such a frame has a size but neither image nor surface. Later tests use it to reach the
  // missing-image errors.
  Frame* bare = frame_new(2, 2, 1, false, false, false, true);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->image, nullptr);
  EXPECT_EQ(bare->surf, nullptr);
  frame_unload(&bare);
}

TEST_F(FrameTest, BadSizesAreRefused) {
  struct Case {
    int w, h, n;
    const char* text;
  } cases[] = {{0, 16, 1, "frame_new: bad size 0*16*1"},
               {16, -1, 1, "frame_new: bad size 16*-1*1"},
               {4, 4, 0, "frame_new: bad size 4*4*0"}};
  // Width, height and array length must each be at least 1. A refused call returns null and leaves
  // no record behind, which TearDown confirms.
  for (const Case& c : cases) {
    EXPECT_EQ(frame_new(c.w, c.h, c.n), nullptr);
    EXPECT_TRUE(log.contains(c.text)) << c.text;
  }
}

TEST_F(FrameTest, SurfaceBackedArraysAreFilledWithDrawColourZero) {
  // Four different channel values make the byte order visible: red ends up in the lowest byte and
  // alpha in the highest, giving 0x04030201.
  draw_palette[0] = RGBcolor{1, 2, 3, 4};
  const int surfaces_before = live_surface_count();
  Frame* f = frame_new(3, 2, 2, true, true, true);
  ASSERT_NE(f, nullptr);
  // When both a mask and a surface are asked for, the surface wins: the conflict is logged and
  // mask stays null. Each element gets its own surface, so the count rises by 2.
  EXPECT_TRUE(log.contains("frame_new: mask and backing surface mututally exclusive"));
  EXPECT_EQ(live_surface_count(), surfaces_before + 2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(f[i].surf, nullptr);
    EXPECT_EQ(f[i].surf->format, SURFACE_32BIT);
    EXPECT_EQ(f[i].image, nullptr);
    EXPECT_EQ(f[i].mask, nullptr);
    // Index 5 is the last pixel of 3 x 2, so the fill has to reach the end.
    EXPECT_EQ(f[i].surf->pixels32()[5], 0x04030201u);
  }
  frame_unload(&f);
  EXPECT_EQ(live_surface_count(), surfaces_before);
  draw_palette[0] = RGBcolor{};
}

TEST_F(FrameTest, FrameWithSurfaceHoldsItsOwnReference) {
  Surface* s = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(6, 4, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &s), 0);
  // The frame adds a reference to the creator's, and unloading the frame drops just that one. The
  // creator still has to destroy its own.
  Frame* f = frame_with_surface(s);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(s->refcount, 2);
  EXPECT_EQ(f->w, 6);
  EXPECT_EQ(f->h, 4);
  EXPECT_EQ(f->pitch, 6);
  EXPECT_EQ(f->defpal, -1);
  EXPECT_EQ(f->arraylen, 1);
  frame_unload(&f);
  EXPECT_EQ(s->refcount, 1);
  gfx_surfaceDestroy(&s);
  EXPECT_EQ(frame_with_surface(nullptr), nullptr);
}

// ---- References and freeing --------------------------------------------------------------------

TEST_F(FrameTest, ReleasingElementZeroFreesTheWholeArray) {
  Frame* f = frame_new(2, 2, 3);
  Frame* held = frame_reference(f);
  EXPECT_EQ(f->refcount, 2);
  // f and held name the same array, so this lowers the count from 2 to 1 and frees nothing.
  frame_unload(&held);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(live_frame_record_count(), live_at_start + 3);

  // An element alone is never freed.
  Frame* elem = &f[1];
  // The element's own count drops from 1 to 0 and is reported, but all three records stay, since
  // they go only with the array.
  frame_unload(&elem);
  EXPECT_TRUE(log.contains("! arrayelem with refcount = 0"));
  EXPECT_EQ(live_frame_record_count(), live_at_start + 3);

  // ...and then the array is freed with a complaint about that element.
  frame_unload(&f);
  EXPECT_TRUE(log.contains(" array elem freed with bad refcount"));
  EXPECT_EQ(live_frame_record_count(), live_at_start);
}

TEST_F(FrameTest, UncountedFramesSurviveAnyNumberOfReleases) {
  Frame* f = frame_new(2, 2);
  // With this mark, taking and releasing references leaves the count unchanged, so frame_unload
  // does not free the frame. frame_freemem at the end has to.
  f->refcount = FRAME_NOT_COUNTED;
  for (int i = 0; i < 5; ++i) {
    Frame* r = frame_reference(f);
    frame_unload(&r);
  }
  Frame* again = f;
  frame_unload(&again);
  EXPECT_EQ(f->refcount, FRAME_NOT_COUNTED);
  EXPECT_EQ(live_frame_record_count(), live_at_start + 1);
  frame_freemem(f);
}

TEST_F(FrameTest, ReferenceCountErrorsAreReportedAndFreeNothing) {
  Frame* f = frame_new(2, 2);
  // The mark is set by hand on a frame that is still allocated, so frame_unload can read it. The
  // variable is cleared, yet nothing is freed.
  f->refcount = FRAME_FREED_MARK;
  Frame* var = f;
  frame_unload(&var);
  EXPECT_EQ(var, nullptr);
  EXPECT_TRUE(std::regex_search(
      log.text(), std::regex(R"(! '\(0x[0-9A-F]+\) 1\*2\*2 .*refc=-4321'  already freed!)")))
      << log.text();

  // Releasing at 0 takes the count to -1, which is reported as a bug. The record has to survive
  // this as well.
  f->refcount = 0;
  var = f;
  frame_unload(&var);
  EXPECT_TRUE(log.contains("! (BUG) '(0x"));
  EXPECT_TRUE(log.contains("refc=-1'  has refcount -1"));
  EXPECT_EQ(live_frame_record_count(), live_at_start + 1);

  // Holder-taking entry points accept nothing to release.
  frame_unload(nullptr);
  Frame* none = nullptr;
  frame_unload(&none);
  // The count is no longer usable after these errors, so the frame is freed directly, past the
  // counting.
  frame_freemem(f);
}

TEST_F(FrameTest, FreememOfAnElementIsRefused) {
  Frame* f = frame_new(2, 2, 2);
  // Both records remain until the call is made with element 0.
  frame_freemem(&f[1]);
  EXPECT_TRUE(log.contains("! can't free arrayelem!"));
  EXPECT_EQ(live_frame_record_count(), live_at_start + 2);
  frame_freemem(f);
}

TEST_F(FrameTest, AssignHandsTheReferenceOver) {
  Frame* a = frame_new(1, 1);
  Frame* b = frame_new(1, 1);
  Frame* var = a;
  // The reference to a is released, and b moves into var without its count rising. The caller's
  // reference to b now belongs to var, so b must not be unloaded separately.
  frame_assign(&var, b);
  EXPECT_EQ(var, b);
  EXPECT_EQ(b->refcount, 1);
  EXPECT_EQ(live_frame_record_count(), live_at_start + 1);
  frame_unload(&var);
}

// ---- Views ----------------------------------------------------------------------------------

TEST_F(FrameTest, ViewsShareClippedPixelsAndKeepTheirBaseAlive) {
  Frame* src = frame_new(10, 6, 1, true, true);
  fill_counting(src);
  struct Case {
    int x, y, w, h;
    int ex, ey, ew, eh;  // the rectangle the view shows
  } cases[] = {
      {2, 1, 3, 2, 2, 1, 3, 2},  {-5, 0, 10, 3, 0, 0, 5, 3},  // a negative x shrinks the width
      {8, 4, 5, 5, 8, 4, 2, 2},                               // clipped at the right and bottom
      {0, -2, 4, 3, 0, 0, 4, 1}, {10, 0, 3, 3, 0, 0, 0, 0},   // beyond the source: empty
      {2, 2, -1, 2, 0, 0, 0, 0},
  };
  // A start before 0 takes the cut-off part from the size: x = -5 with width 10 leaves 5, y = -2
  // with height 3 leaves 1. At (8, 4) a 10 x 6 source has 2 x 2 pixels left. An empty view is
  // still a frame and still holds a reference to its base.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Frame* v = frame_new_view(src, c.x, c.y, c.w, c.h);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->w, c.ew);
    EXPECT_EQ(v->h, c.eh);
    // A view walks the source's memory, so it keeps the source's pitch of 10 however narrow it is.
    EXPECT_EQ(v->pitch, 10);
    EXPECT_EQ(v->flags, FRAME_ISVIEW);
    EXPECT_EQ(v->base, src);
    EXPECT_EQ(src->refcount, 2);
    if (c.ew) {
      EXPECT_EQ(v->image, src->image + c.ey * 10 + c.ex);
      EXPECT_EQ(v->mask, src->mask + c.ey * 10 + c.ex);
    }
    frame_unload(&v);
    EXPECT_EQ(src->refcount, 1);
  }

  // A view of a view rests on the real base; releasing each drops one reference.
  Frame* v1 = frame_new_view(src, 1, 1, 8, 4);
  // The two offsets add up: (1, 1) inside (1, 1) is (2, 2) of the source. Since v2 refers to src
  // and not to v1, v1 can be released first.
  Frame* v2 = frame_new_view(v1, 1, 1, 3, 2);
  EXPECT_EQ(v2->base, src);
  EXPECT_EQ(src->refcount, 3);
  EXPECT_EQ(v2->image, src->image + 2 * 10 + 2);
  frame_unload(&src);  // the views keep it
  // The counting fill gave (2, 2) the value 1 + 2 * 10 + 2 = 23, so the pixels are still there
  // after src was released.
  EXPECT_EQ(v2->image[0], 23);
  frame_unload(&v1);
  EXPECT_EQ(v2->base->refcount, 1);
  // This was the last reference, so the base goes together with the view; TearDown would count it
  // otherwise.
  frame_unload(&v2);
}

TEST_F(FrameTest, ViewOfASurfaceBackedFrameIsASurfaceView) {
  Frame* page = frame_new(8, 8, 1, true, false, true);
  Frame* v = frame_new_view(page, 2, 3, 4, 10);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->surf, nullptr);
  EXPECT_EQ(v->surf->base_surf, page->surf);
  // The asked height of 10 is clipped to 8 - 3 = 5 rows. The pixels start 3 * 8 + 2 = 26 into the
  // page's own surface, so nothing is copied.
  EXPECT_EQ(v->surf->width, 4);
  EXPECT_EQ(v->surf->height, 5);
  EXPECT_EQ(v->surf->pixels32(), page->surf->pixels32() + 3 * 8 + 2);
  frame_unload(&v);
  EXPECT_EQ(page->surf->refcount, 1);
  frame_unload(&page);
}

// ---- Duplicates -----------------------------------------------------------------------------

TEST_F(FrameTest, DuplicateOfAViewIsCompact) {
  Frame* src = frame_new(6, 4, 1, true, true);
  fill_counting(src);
  // Index 7 is row 1, column 1 of the 6-wide source, which is the first pixel of the view below.
  // The 9 must therefore come first in the copied mask.
  src->mask[7] = 9;
  Frame* v = frame_new_view(src, 1, 1, 3, 2);
  v->offset = XYPair{4, 5};
  v->defpal = 7;
  Frame* d = frame_duplicate(v);
  ASSERT_NE(d, nullptr);
  // The copy's rows are packed to the view's width, so the pitch falls from 6 to 3. It has no base
  // and outlives the source.
  EXPECT_EQ(d->pitch, 3);
  EXPECT_EQ(d->flags, 0);
  EXPECT_EQ(d->base, nullptr);
  EXPECT_EQ(d->offset, (XYPair{4, 5}));
  EXPECT_EQ(d->defpal, 7);
  EXPECT_EQ(bytes_of(d->image, 6), image_rows(v));
  EXPECT_EQ(bytes_of(d->mask, 6), bytes({9, 0, 0, 0, 0, 0}));
  frame_unload(&d);

  // clr gives zeros; addmask copies the new image into the mask.
  Frame* plain = frame_new(2, 2);
  fill_counting(plain, 5);
  d = frame_duplicate(plain, false, true);
  EXPECT_EQ(bytes_of(d->mask, 4), bytes({5, 6, 7, 8}));
  frame_unload(&d);
  // The mask is taken from the new image, not from the source, so clearing and adding a mask
  // together gives a mask of zeros.
  d = frame_duplicate(plain, true, true);
  EXPECT_EQ(bytes_of(d->image, 4), std::string(4, '\0'));
  EXPECT_EQ(bytes_of(d->mask, 4), std::string(4, '\0'));
  frame_unload(&d);

  Frame* bare = frame_new(2, 2, 1, false, false, false, true);
  // Without an image there is nothing to build a mask from. The error is logged, but the duplicate
  // is still returned and must be unloaded.
  d = frame_duplicate(bare, false, true);
  EXPECT_TRUE(log.contains("! Error: FRAME_ADD_MASK:  NULL Frame.image"));
  EXPECT_EQ(d->mask, nullptr);
  frame_unload(&d);
  frame_unload(&bare);
  frame_unload(&plain);
  frame_unload(&v);
  frame_unload(&src);
  EXPECT_EQ(frame_duplicate(nullptr), nullptr);
}

TEST_F(FrameTest, DuplicateOfASurfaceBackedFrame) {
  Frame* f = frame_new(2, 2, 1, false, false, true);
  f->surf->pixels32()[3] = 0x11223344;
  f->offset = XYPair{-1, 2};
  Frame* d = frame_duplicate(f);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->surf, nullptr);
  // The surface is copied, not shared: the duplicate is its only holder, and the source's surface
  // gains no reference.
  EXPECT_NE(d->surf, f->surf);
  EXPECT_EQ(d->surf->refcount, 1);
  EXPECT_EQ(d->surf->pixels32()[3], 0x11223344u);
  EXPECT_EQ(d->offset, (XYPair{-1, 2}));
  frame_unload(&d);
  // Clearing is not available for surface-backed frames. The call gives null, so there is nothing
  // to unload.
  EXPECT_EQ(frame_duplicate(f, true), nullptr);
  EXPECT_TRUE(log.contains("FRAME_DUPLICATE: clr/addmask unimplemented for Surfaces"));
  frame_unload(&f);
}

// ---- In place ---------------------------------------------------------------------------------

TEST_F(FrameTest, FlipsMirrorImageAndMaskWithinTheView) {
  // An even width swaps every column with another, while an odd one has a middle column that must
  // stay in place.
  for (int w : {4, 5}) {
    SCOPED_TRACE(w);
    // The source is two columns wider than the view, which leaves one zero column on each side to
    // show whether a flip writes outside.
    Frame* src = frame_new(w + 2, 3, 1, true, true);
    Frame* v = frame_new_view(src, 1, 0, w, 3);
    fill_counting(v);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) v->mask[y * v->pitch + x] = uint8_t(100 + y * w + x);
    frame_unload(&src);  // the view is the only holder now: refcount 1
    const std::string before = image_rows(v);
    frame_flip_horiz(v);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) {
        // Column x must now hold what was in column w - 1 - x. With w = 5, column 1 takes the old
        // column 3 and column 2 keeps its own.
        EXPECT_EQ(v->image[y * v->pitch + x], uint8_t(before[y * w + (w - 1 - x)]));
        EXPECT_EQ(v->mask[y * v->pitch + x], uint8_t(100 + y * w + (w - 1 - x)));
      }
    // Pixels outside the view stay.
    EXPECT_EQ(v->base->image[0], 0);
    EXPECT_EQ(v->base->image[w + 1], 0);
    frame_flip_horiz(v);
    EXPECT_EQ(image_rows(v), before);
    frame_flip_vert(v);
    // Rows 0 and 2 change places and row 1 stays. The second horizontal flip has already undone
    // the first, so only the vertical one shows.
    EXPECT_EQ(image_rows(v), before.substr(2 * w) + before.substr(w, w) + before.substr(0, w));
    // The mask moved with the image: its first pixel is now the one from row 2, so 108 for a width
    // of 4.
    EXPECT_EQ(v->mask[0], uint8_t(100 + 2 * w));
    frame_unload(&v);
  }
}

TEST_F(FrameTest, FlipsAreRefusedWhenSharedOrWithoutImage) {
  Frame* f = frame_new(3, 1);
  fill_counting(f);
  // With a second holder, a flip in place would change the picture under it, so both flips must
  // leave the pixels as they are.
  Frame* other = frame_reference(f);
  frame_flip_horiz(f);
  frame_flip_vert(f);
  EXPECT_TRUE(log.contains("FRAME_FLIP_HORIZ: illegal when refc>1"));
  EXPECT_TRUE(log.contains("FRAME_FLIP_VERT: illegal when refc>1"));
  EXPECT_EQ(bytes_of(f->image, 3), bytes({1, 2, 3}));
  frame_unload(&other);
  frame_unload(&f);

  Frame* bare = frame_new(3, 1, 1, false, false, false, true);
  frame_flip_horiz(bare);
  frame_flip_vert(bare);
  EXPECT_TRUE(log.contains("! Error: FRAME_FLIP_HORIZ:  NULL Frame.image"));
  EXPECT_TRUE(log.contains("! Error: FRAME_FLIP_VERT:  NULL Frame.image"));
  frame_unload(&bare);
  frame_flip_horiz(nullptr);
}

TEST_F(FrameTest, ClearAndFill) {
  Frame* f = frame_new(3, 2, 1, false, true);
  // The mask starts at 1 so that the zeros expected after frame_clear can only come from that
  // call.
  std::memset(f->mask, 1, 6);
  frame_clear(f, 7);
  EXPECT_EQ(bytes_of(f->image, 6), std::string(6, '\7'));
  EXPECT_EQ(bytes_of(f->mask, 6), std::string(6, '\0'));
  frame_fill(f, 2);
  EXPECT_EQ(bytes_of(f->image, 6), std::string(6, '\2'));
  frame_unload(&f);

  draw_palette[9] = RGBcolor{10, 20, 30, 255};
  Frame* s = frame_new(2, 2, 1, false, false, true);
  frame_clear(s, 9);
  // A 32-bit surface receives the draw palette's colour: 10, 20, 30, 255 is stored as 0xFF1E140A.
  // The 8-bit surface below stores the index 9 itself.
  EXPECT_EQ(s->surf->pixels32()[3], 0xFF1E140Au);
  frame_unload(&s);
  draw_palette[9] = RGBcolor{};

  Surface* s8 = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(2, 2, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s8), 0);
  Frame* f8 = frame_with_surface(s8);
  frame_clear(f8, 9);
  EXPECT_EQ(s8->pixels8()[2], 9);
  frame_unload(&f8);
  gfx_surfaceDestroy(&s8);
}

TEST_F(FrameTest, DropSurfaceKeepsEightBitPixels) {
  Surface* s8 = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(3, 2, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s8), 0);
  for (int i = 0; i < 6; ++i) s8->pixels8()[i] = uint8_t(i + 1);
  Frame* f = frame_with_surface(s8);
  // The frame is now the surface's only holder, so frame_drop_surface has to copy the pixels
  // before it lets the surface go.
  gfx_surfaceDestroy(&s8);
  frame_drop_surface(f);
  EXPECT_EQ(f->surf, nullptr);
  ASSERT_NE(f->image, nullptr);
  EXPECT_EQ(bytes_of(f->image, 6), bytes({1, 2, 3, 4, 5, 6}));
  frame_unload(&f);

  Frame* f32 = frame_new(2, 2, 1, false, false, true);
  const int live = live_surface_count();
  frame_drop_surface(f32);
  EXPECT_EQ(live_surface_count(), live - 1);
  // Pixels of a 32-bit surface are not carried over to the 8-bit image; the frame gets an image of
  // zeros instead.
  EXPECT_EQ(bytes_of(f32->image, 4), std::string(4, '\0'));
  frame_unload(&f32);
}

// ---- Description and lookup
// ----------------------------------------------------------------------

TEST_F(FrameTest, DescriptionForLogs) {
  EXPECT_EQ(frame_describe(nullptr), "'(null)'");
  Frame* f = frame_new(4, 3, 2);
  f->offset = XYPair{-2, 5};
  const std::string d = frame_describe(&f[1]);
  // The leading 2 is the array length. The offset reads 0,0 because only element 0 was moved, and
  // msk is 0x0 because no mask was asked for.
  EXPECT_TRUE(std::regex_match(
      d, std::regex(R"('\(0x[0-9A-F]+\) 2\*4\*3 offset=0,0 img=0x[0-9A-F]+ msk=0x0 pitch=4 )"
                    R"(cached=0 aelem=1 view=0 base=0x0 refc=1' )")))
      << d;
  Frame* v = frame_new_view(f, 0, 0, 2, 2);
  const std::string dv = frame_describe(v);
  EXPECT_NE(dv.find(" view=1 "), std::string::npos) << dv;
  char addr[40];
  // The base address is written in the same upper-case hex form as the description, so the check
  // proves which frame is named and not merely that there is one.
  std::snprintf(addr, sizeof addr, "base=0x%llX ",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(f)));
  EXPECT_NE(dv.find(addr), std::string::npos) << dv;
  EXPECT_NE(frame_describe(f).find("offset=-2,5 "), std::string::npos);
  frame_unload(&v);
  frame_unload(&f);
}

TEST_F(FrameTest, FrameIdLookup) {
  const int ids[] = {0, 1, 100, 101, 102};
  Frame* f = frame_new(1, 1, 5);
  for (int i = 0; i < 5; ++i) f[i].frameid = ids[i];
  // An inexact lookup takes the highest id that is not above the wanted one, within the same
  // hundred. So 105 gives 102 (index 4) and 99 gives 1 (index 1), but 250 gives -1 because no id
  // lies in the 200s.
  struct Case {
    int id;
    bool exact;
    int index;
  } cases[] = {{105, false, 4}, {7, false, 1}, {250, false, -1}, {101, true, 3}, {105, true, -1},
               {-1, false, -1}, {0, true, 0},  {199, false, 4},  {99, false, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(frameid_to_frame_index(f, c.id, c.exact), c.index) << c.id << " exact=" << c.exact;
  frame_unload(&f);

  Frame* g = frame_new(1, 1, 3);
  // Element 0 keeps id 0, so the ids are 0, 100 and 200. Looking up 150 falls back to 100 and does
  // not go on to 200.
  g[1].frameid = 100, g[2].frameid = 200;
  EXPECT_EQ(frameid_to_frame_index(g, 150), 1);
  EXPECT_EQ(frameid_to_frame_index(g, 150, true), -1);
  frame_unload(&g);
  EXPECT_EQ(frameid_to_frame_index(nullptr, 0), -1);
}

TEST_F(FrameTest, SpriteAndPaletteReleasedTogether) {
  GraphicPair pair;
  pair.sprite = frame_new(2, 2, 4);
  pair.pal = palette16_new();
  unload_sprite_and_pal(pair);
  EXPECT_EQ(pair.sprite, nullptr);
  EXPECT_EQ(pair.pal, nullptr);
}

// ---- Conversions ----------------------------------------------------------------------------

TEST_F(FrameTest, EightBitFrameToA32BitSurface) {
  RGBcolor pal[256] = {};
  // The channels follow different formulas so that a swap shows: entry 50 is red 50, green 25,
  // blue 205, alpha 200.
  for (int i = 0; i < 256; ++i)
    pal[i] = RGBcolor{uint8_t(i), uint8_t(i / 2), uint8_t(255 - i), uint8_t(200 + i % 50)};
  Frame* f = frame_new(3, 2, 1, false, true);
  const uint8_t image[] = {0, 1, 2, 3, 4, 5};
  const uint8_t mask[] = {1, 0, 1, 1, 1, 0};
  std::memcpy(f->image, image, 6);
  std::memcpy(f->mask, mask, 6);
  Palette16* pal16 = palette16_new();
  // The 16-colour palette sends index i to 50 + i, so image values 0 to 5 must come out as pal[50]
  // to pal[55]. Skipping this step would give visibly different colours.
  for (int i = 0; i < 16; ++i) pal16->col[i] = uint8_t(50 + i);

  Surface* s = frame_to_new_surface32(f, pal, pal16);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->refcount, 1);
  EXPECT_EQ(s->format, SURFACE_32BIT);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    uint32_t expected = 0;  // transparent pixels keep zero bytes
    // The mask alone decides what is drawn: image value 0 at index 0 becomes pal[50], while value
    // 1 at index 1 is masked out. memcpy reads the colour's four bytes as one pixel without a
    // pointer cast.
    if (mask[i]) std::memcpy(&expected, &pal[50 + image[i]], 4);
    EXPECT_EQ(s->pixels32()[i], expected);
  }
  gfx_surfaceDestroy(&s);

  // Without a mask every pixel is drawn, colour 0 included.
  Frame* plain = frame_new(2, 1, 1, true);
  plain->image[1] = 7;
  s = frame_to_surface32(plain, pal, nullptr);
  ASSERT_NE(s, nullptr);
  uint32_t c0, c7;
  std::memcpy(&c0, &pal[0], 4);
  std::memcpy(&c7, &pal[7], 4);
  EXPECT_EQ(s->pixels32()[0], c0);
  EXPECT_EQ(s->pixels32()[1], c7);
  gfx_surfaceDestroy(&s);
  frame_unload(&plain);
  palette16_unload(&pal16);
  frame_unload(&f);
}

TEST_F(FrameTest, SurfaceBackedFramesGiveTheirOwnSurface) {
  Frame* f = frame_new(2, 2, 1, false, false, true);
  Surface* s = frame_to_surface32(f, draw_palette, nullptr);
  // No new surface is made. The frame's own one comes back with an extra reference, so the caller
  // destroys the result just as it would a new surface.
  EXPECT_EQ(s, f->surf);
  EXPECT_EQ(f->surf->refcount, 2);
  EXPECT_TRUE(log.contains("! frame_to_surface32 called on a Surface-backed Frame"));
  gfx_surfaceDestroy(&s);
  frame_unload(&f);

  Surface* s8 = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(2, 2, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s8), 0);
  Frame* f8 = frame_with_surface(s8);
  EXPECT_EQ(frame_to_surface32(f8, draw_palette, nullptr), nullptr);
  EXPECT_TRUE(log.contains("Converting Frame w/ 8bit Surface to 32bit Surface unimplemented"));
  frame_unload(&f8);
  gfx_surfaceDestroy(&s8);
}

TEST_F(FrameTest, ScaledCopyIsSurfaceBacked) {
  RGBcolor pal[256] = {};
  // Only red differs between the two colours, so shrinking two pixels to one must blend them: (10
  // + 20) / 2 = 15.
  pal[1].r = 10;
  pal[2].r = 20;
  Frame* f = frame_new(2, 1);
  f->image[0] = 1, f->image[1] = 2;
  Frame* half = frame_scaled32(f, 1, 1, pal, nullptr);
  ASSERT_NE(half, nullptr);
  ASSERT_NE(half->surf, nullptr);
  EXPECT_EQ(half->w, 1);
  EXPECT_EQ(half->surf->refcount, 1);
  EXPECT_EQ(half->surf->colors32()[0].r, 15);
  frame_unload(&half);
  frame_unload(&f);
}

TEST_F(FrameTest, ResizedArrayKeepsPixelsMasksAndIds) {
  Frame* f = frame_new(3, 2, 2, false, true);
  // Element 0 counts from 10 and element 1 from 20, so mixed-up elements would show. The hole at
  // mask index 4 is column 1, row 1, which the shift moves to column 2, row 2 of the resized mask.
  for (int i = 0; i < 2; ++i) {
    fill_counting(&f[i], 10 * (i + 1));
    std::memset(f[i].mask, 1, 6);
    f[i].mask[4] = 0;
    f[i].frameid = 100 + i;
  }
  f[0].offset = XYPair{1, 0};
  // The new size is 5 x 4, the old picture moves by (1, 1), and the added border gets colour 9
  // with a mask of 0.
  Frame* r = frame_resized(f, 5, 4, 1, 1, 9);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->arraylen, 2);
  ASSERT_NE(r[1].mask, nullptr);
  EXPECT_EQ(r[1].frameid, 101);
  EXPECT_EQ(r[1].offset, (XYPair{0, 0}));
  EXPECT_EQ(image_rows(&r[1]), bytes({9, 9,  9,  9,  9,  //
                                      9, 20, 21, 22, 9,  //
                                      9, 23, 24, 25, 9,  //
                                      9, 9,  9,  9,  9}));
  EXPECT_EQ(image_rows(&r[1], r[1].mask), bytes({0, 0, 0, 0, 0,  //
                                                 0, 1, 1, 1, 0,  //
                                                 0, 1, 0, 1, 0,  //
                                                 0, 0, 0, 0, 0}));
  // The old offset moves the old frame.
  EXPECT_EQ(r[0].image[1 * 5 + 2], 10);
  frame_unload(&r);
  frame_unload(&f);
}

TEST_F(FrameTest, PlaceholderShowsBothDiagonals) {
  // The placeholder takes its colour from this global, so it is set to a value that differs from
  // the background 0 and put back afterwards.
  const int32_t saved = uilook[3];
  uilook[3] = 14;
  Frame* f = frame_new_placeholder(5, 5);
  ASSERT_NE(f, nullptr);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(f->image[y * 5 + x], (x == y || x == 4 - y) ? 14 : 0) << x << "," << y;
  frame_unload(&f);
  uilook[3] = saved;
}

// ---- Video page slots ------------------------------------------------------------------------

class PageTest : public FrameTest {
 protected:
  void SetUp() override {
    // The slots are emptied before the base class counts, so pages left from before are not part
    // of the baseline. TearDown keeps the same order, because frames still held by slots would
    // otherwise count as left over.
    reset_vpages_for_tests();
    // CompatViewIsCentredWithHalvesToEven points this global at its own pages, so the old value is
    // restored after the test.
    saved_vpage = vpage;
    FrameTest::SetUp();
  }
  void TearDown() override {
    reset_vpages_for_tests();
    vpage = saved_vpage;
    FrameTest::TearDown();
  }
  int saved_vpage = 0;
};

TEST_F(PageTest, RegisterFillsTheFirstEmptySlotThenGrows) {
  Frame* a = frame_new(4, 4);
  EXPECT_EQ(register_page(a), 0);
  EXPECT_EQ(register_page(a), 1);
  EXPECT_EQ(register_page(a), 2);
  // Each registration adds its own reference, even for the same frame: 1 from the creator plus 3
  // slots.
  EXPECT_EQ(a->refcount, 4);
  free_page(1);
  // A freed slot stays in the table as null, so the other page numbers keep their meaning and the
  // gap can be filled by the next registration.
  EXPECT_EQ(vpages[1], nullptr);
  EXPECT_EQ(a->refcount, 3);
  EXPECT_EQ(register_page(a), 1);
  EXPECT_EQ(register_page(a), 3);
  frame_unload(&a);
  for (int p : {0, 1, 2, 3}) free_page(p);
  // The table does not shrink when its last pages are freed.
  EXPECT_EQ(vpages.size(), 4u);
}

TEST_F(PageTest, FreeingAnEmptyOrInvalidPageIsABug) {
  Frame* a = frame_new(2, 2);
  register_page(a);
  register_page(a);
  frame_unload(&a);
  free_page(0);
  // The first call emptied slot 0, so this one finds nothing there. The next two go past the end
  // of the table and below 0.
  free_page(0);
  free_page(7);
  free_page(-1);
  EXPECT_TRUE(log.contains("Tried to free unallocated/invalid page 0"));
  EXPECT_TRUE(log.contains("Tried to free unallocated/invalid page 7"));
  EXPECT_TRUE(log.contains("Tried to free unallocated/invalid page -1"));
  // Page 1 still holds the frame. If one of the refused calls had released it, the count in
  // TearDown would be off.
  free_page(1);
}

TEST_F(PageTest, CompatViewIsCentredWithHalvesToEven) {
  // The offset is half of what exceeds 320 x 200, with halves rounded to the even number: 321
  // gives 0.5 and so 0, 323 gives 1.5 and so 2, 325 gives 2.5 and so 2, 327 gives 3.5 and so 4.
  struct Case {
    int w, h, x, y;
  } cases[] = {{320, 200, 0, 0},     {321, 201, 0, 0}, {323, 203, 2, 2},
               {640, 480, 160, 140}, {325, 200, 2, 0}, {327, 205, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Frame* page = frame_new(c.w, c.h, 1, true);
    // The compat functions take no page argument; they work on the page that vpage names.
    vpage = register_page(page);
    Frame* v = compat_page_view();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->w, 320);
    EXPECT_EQ(v->h, 200);
    EXPECT_EQ(v->image, page->image + c.y * c.w + c.x);
    frame_unload(&v);

    // As a page of its own, the slot holds the only reference to the view.
    int num = compat_page_new();
    ASSERT_GE(num, 0);
    EXPECT_EQ(vpages[num]->refcount, 1);
    EXPECT_EQ(vpages[num]->base, page);
    // Freeing the slot releases the view and with it the view's reference to the page. The page
    // itself goes once its slot and the local variable have let go.
    free_page(num);
    free_page(vpage);
    frame_unload(&page);
  }
}

TEST_F(PageTest, DuplicatePageIsAnIndependentNoconvertCopy) {
  Frame* page = frame_new(3, 2, 1, true);
  fill_counting(page);
  const int src = register_page(page);
  const int dup = duplicate_page(src);
  ASSERT_GE(dup, 0);
  ASSERT_NE(dup, src);
  Frame* copy = vpages[dup];
  // The pixels sit in new memory, so drawing on one page does not reach the other.
  EXPECT_NE(copy->image, page->image);
  EXPECT_EQ(image_rows(copy), image_rows(page));
  EXPECT_EQ(copy->refcount, 1);
  EXPECT_TRUE(copy->flags & FRAME_NOCONVERT);
  free_page(dup);

  Frame* page32 = frame_new(2, 2, 1, true, false, true);
  page32->surf->pixels32()[1] = 0xABCDEF01;
  page32->offset = XYPair{3, 4};
  const int src32 = register_page(page32);
  const int dup32 = duplicate_page(src32);
  ASSERT_GE(dup32, 0);
  // A surface-backed page must get a surface of its own as well, with the pixels and the frame's
  // offset carried over.
  ASSERT_NE(vpages[dup32]->surf, page32->surf);
  EXPECT_EQ(vpages[dup32]->surf->pixels32()[1], 0xABCDEF01u);
  EXPECT_EQ(vpages[dup32]->offset, (XYPair{3, 4}));
  EXPECT_TRUE(vpages[dup32]->flags & FRAME_NOCONVERT);
  free_page(dup32);

  // An empty slot has nothing to copy.
  free_page(src32);
  EXPECT_EQ(duplicate_page(src32), -1);
  // A number beyond the table gives the same result as an empty slot.
  EXPECT_EQ(duplicate_page(99), -1);
  free_page(src);
  // The slots have dropped their references by now, so these calls release the last ones and free
  // both pages.
  frame_unload(&page);
  frame_unload(&page32);
}

}  // namespace
