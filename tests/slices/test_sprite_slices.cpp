// Sprite slices against a small game written here: walkabouts (three
// records of eight 20 x 20 frames in the old 4-bit lump), one backdrop page
// and four 16-colour palettes. Covers the setter's keep values and order of
// effects, lazy loading and the placeholder, frame queries, scaling,
// dissolves, every step of the draw compared with the same blits made by
// hand, cloning, and the stored keys as written and read.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "fixtures/slice_files.h"
#include "fixtures/sprite_lumps.h"
#include "gfx/blit.h"
#include "gfx/dissolve.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/types/slice_io.h"
#include "slices/types/sprite_slice.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

using fixtures::Pixels;

// Lies outside the colours the tests draw with: palette entries run from 16 to 79 (palette 3,
// colour 15 is 16 * 4 + 15) and the interface colours set in SetUp from 190 to 249. A pixel that
// still holds 250 was therefore not touched by those draws.
constexpr uint8_t kBack = 250;   // what a page shows where nothing is drawn
constexpr int kWalkabouts = 3;
// Indices into gen. The words differ in meaning: those for walkabouts and palettes hold the last
// number, so three walkabouts are stored as 2, while the one for backdrops holds a count.
constexpr size_t kWalkaboutCountWord = 30;
constexpr size_t kBackdropCountWord = 100;
constexpr size_t kLastPaletteWord = 38;

// Palette p maps colour i to master index 16 * (p + 1) + i, so that every
// palette draws its own colours.
uint8_t palette_colour(int pal, int colour) { return uint8_t(16 * (pal + 1) + colour); }

// Frame f of walkabout record r: each (record, frame) its own pattern.
Pixels walkabout_pixels(int record, int frame) {
  // The third argument runs from 1 (record 0, frame 0) to 24 (record 2, frame 7) without repeats,
  // so a test that loads the wrong record or the wrong frame gets other pixels.
  return fixtures::pattern_pixels(20, 20, record * 8 + frame + 1, 16);
}

// The pixels of an 8-bit frame, row by row.
Pixels pixels_of(const Frame& f) {
  // Steps by pitch but copies only w bytes of each row, so padding at the row ends never reaches
  // the comparison with walkabout_pixels.
  Pixels out;
  for (int y = 0; y < f.h; ++y) {
    const uint8_t* row = f.image + y * f.pitch;
    out.insert(out.end(), row, row + f.w);
  }
  return out;
}

// The (name, integer or double value) children of a node, in order.
struct Key {
  // Keys compare exactly, in name, value and position. The opacities in the expected lists, such
  // as 0.5, have exact binary forms, so no tolerance is needed.
  std::string name;
  double value;
  bool operator==(const Key&) const = default;
};
std::vector<Key> keys_of(Reload::Node* node) {
  std::vector<Key> out;
  for (Reload::Node* ch = Reload::FirstChild(node); ch; ch = Reload::NextSibling(ch)) {
    const std::string name = Reload::NodeName(ch);
    // Opacity is the one key read as a float; as an integer its fraction would be lost. A text
    // child is read as an integer too, which is why the asset key is expected with the value 0 in
    // SaveWritesOnlyWhatIsSet.
    out.push_back({name, name == "opacity" ? Reload::GetFloat(ch) : double(Reload::GetInteger(ch))});
  }
  return out;
}
// A text of several lines as the log writes it (lines end in CR LF).
std::string log_lines(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The CR goes in just before the LF is copied, so "a\nb" becomes "a\r\nb".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Used for the failure message only. std::to_string prints six decimals, so a type of 4 shows as
// sprtype=4.000000.
std::string text_of(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) s += k.name + "=" + std::to_string(k.value) + " ";
  return s;
}

// Each test gets its own game folder, its own globals and two blank 64 x 64 pages. Slices are
// collected in the list by keep, and TearDown compares the number of live frame records with the
// one at the start, so a test that forgets to release a Frame it made fails there. Tests write to
// SpriteSliceData directly through dat when they need a state the setters would refuse or change.
class SpriteSlices : public ::testing::Test {
 protected:
  // The order matters: files first, then the palette cache that is filled from them, then the
  // globals that state how many records exist, then the pages. gen and uilook are program-wide, so
  // their old values are saved before the first write and put back in TearDown.
  void SetUp() override {
    std::string walkabouts;
    // Records are appended to one string. All have eight frames of the same size, so record r
    // starts at r times the record length.
    for (int r = 0; r < kWalkabouts; ++r) {
      std::vector<Pixels> frames;
      for (int f = 0; f < 8; ++f) frames.push_back(walkabout_pixels(r, f));
      walkabouts += fixtures::pt_record_bytes(frames, 20, 20);
    }
    write("game.pt4", walkabouts);
    write("game.mxs", fixtures::planar_page_bytes(Pixels(320 * 200, 7)));
    std::vector<std::vector<uint8_t>> palettes(4, std::vector<uint8_t>(16));
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < 16; ++i) palettes[size_t(p)][size_t(i)] = palette_colour(p, i);
    write("game.pal", fixtures::pal_lump_bytes(palettes));
    // Default palettes of walkabouts 0, 1 and 2. They differ from the record number on purpose: a
    // test that expects colours of palette 3 for record 2 would notice the record being used as
    // the palette.
    write("defpal4.bin", fixtures::defpal_bytes({1, 2, 3}));
    // Must follow the writes. Both this and the filling of the palette cache come after all four
    // files are complete, so nothing is taken from a folder that is still half written.
    really_close_lazy_files();
    palette16_fill_cache();

    saved_gen = gen;
    gen.assign(gen_length, 0);
    gen[kWalkaboutCountWord] = kWalkabouts - 1;
    gen[kBackdropCountWord] = 1;   // backdrops are counted, not numbered from 0
    gen[kLastPaletteWord] = 3;
    saved_uilook = uilook;
    // Gives interface colour i the value 190 + i, so that uilook[3], the placeholder's cross, is
    // 193 and cannot be mistaken for the cleared value 0.
    for (int i = 0; i < 60; ++i) uilook[i] = uint8_t(190 + i);

    page = new_page();
    ref = new_page();
    doc = Reload::CreateDocument();
    node = Reload::createnode(doc, "");
    Reload::setrootnode(doc, node);
    // Counted last, when both pages exist. The pages are still alive at the check in TearDown, so
    // they cancel out and only frames left behind by slices or tests make a difference.
    frames_at_start = live_frame_record_count();
  }
  void TearDown() override {
    // Slices go before the sprite cache is emptied, since they hold references to cached frames.
    // The loop takes each pointer by reference because DeleteSlice is given its address.
    for (Slice*& sl : slices) DeleteSlice(&sl);
    Reload::FreeDocument(doc);
    sprite_empty_cache();
    // Has to stand between emptying the cache and freeing the pages: before the first, cached
    // sprites would count as leaks; after the second, the number would be too low by the pages.
    EXPECT_EQ(live_frame_record_count(), frames_at_start) << "frames leaked";
    free_page(page);
    free_page(ref);
    palette16_empty_cache();
    gen = saved_gen;
    uilook = saved_uilook;
  }

  void write(const std::string& name, const std::string& bytes) {
    // A fatal assertion leaves only the function it stands in, which is this helper. The failure
    // is recorded, but the caller runs on.
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
  }
  static int32_t new_page() {
    Frame* f = frame_new(64, 64, 1, true);
    frame_clear(f, kBack);
    const int32_t p = register_page(f);
    // Gives up the local reference once the page is registered. From here on the page is reached
    // by its number and released with free_page.
    frame_unload(&f);
    return p;
  }

  // Slices made here are deleted by TearDown.
  Slice* keep(Slice* sl) {
    slices.push_back(sl);
    return sl;
  }
  Slice* sprite() { return keep(NewSliceByType(slSprite)); }
  // Arguments after the slice are type, record, palette, frame, horizontal flip, vertical flip and
  // transparency. Type, palette and flips keep their value on -2, record and frame on -1; a
  // palette of -1 is a real value, the record's default. The frame goes in a second call, when the
  // image is loaded and the number can be checked against it.
  Slice* walkabout(int record, int frame = 0) {
    Slice* sl = sprite();
    ChangeSpriteSlice(sl, sprTypeWalkabout, record, -2, -1);
    ChangeSpriteSlice(sl, -2, -1, -2, frame);
    return sl;
  }
  // A type -1 slice showing a Frame handed over directly (the slice takes
  // the reference).
  Slice* given(Frame* frames) {
    // Bypasses the setters, as ChangeSpriteSlice refuses type -1. Only source is filled in;
    // img.sprite stays null until a draw, a query or LoadSpriteSliceImage loads the slice. The
    // caller must not unload the Frame afterwards.
    Slice* sl = sprite();
    SpriteSliceData& d = dat(sl);
    d.spritetype = sprTypeFrame;
    d.source = frames;
    return sl;
  }
  // The cast is unchecked, so this may be used on Sprite slices only, never on the rectangle or
  // container slices some tests make.
  static SpriteSliceData& dat(Slice* sl) { return *static_cast<SpriteSliceData*>(sl->SliceData); }

  Frame* pageframe(int32_t p) const { return vpage_frame(p); }
  std::vector<uint8_t> pixels(int32_t p) const {
    Frame* f = pageframe(p);
    // Takes whole rows, pitch included. Both pages are made alike by new_page, so their copies
    // have the same length and can be compared in one step.
    return std::vector<uint8_t>(f->image, f->image + f->pitch * f->h);
  }
  void clear_pages() {
    frame_clear(pageframe(page), kBack);
    frame_clear(pageframe(ref), kBack);
  }
  // Draws sl at (x, y) on the page; the reference page gets what draw_ref
  // draws there, and the two must be the same pixel for pixel.
  void expect_drawn_as(Slice* sl, int x, int y, const std::function<void(Frame*)>& draw_ref,
                       const std::string& what) {
    clear_pages();
    // No layout runs in these tests, so the screen position is set by hand.
    sl->ScreenX = x;
    sl->ScreenY = y;
    // The slice is drawn before the reference. The draw loads whatever is missing, so draw_ref,
    // which reads img and source only when it is called, finds them filled.
    DrawSpriteSlice(sl, page);
    draw_ref(pageframe(ref));
    EXPECT_EQ(pixels(page), pixels(ref)) << what;
    // Two untouched pages would be equal too. This second check makes sure that something was
    // drawn at all.
    EXPECT_NE(pixels(page), std::vector<uint8_t>(pixels(page).size(), kBack)) << what;
  }

  // Members are constructed in the order they are declared: the folder must exist before
  // GameInFolder is given its path, and it is removed after the other members are gone.
  fixtures::TempDir dir{"qnd_sprite_slices"};
  GameInFolder game{dir.path()};
  LogCapture log;
  std::vector<int32_t> saved_gen;
  UIColors saved_uilook;
  int32_t page = -1;
  int32_t ref = -1;
  Reload::Doc* doc = nullptr;
  Reload::Node* node = nullptr;
  int64_t frames_at_start = 0;
  std::vector<Slice*> slices;
};

// ---- Creation, lazy loading and the setter ----------------------------------------

TEST_F(SpriteSlices, NewSliceIsLazyAndLoadsOnFirstQuery) {
  // Reads the fields of an untouched slice. None of these reads may go through a query function,
  // since a query would load the image and spoil the check of loaded.
  Slice* sl = sprite();
  const SpriteSliceData& d = dat(sl);
  EXPECT_EQ(d.spritetype, 0);
  EXPECT_EQ(d.paletted, -1);
  EXPECT_EQ(d.pal, -1);
  EXPECT_EQ(d.trans, -1);
  EXPECT_EQ(d.zoom, 1.0f);
  EXPECT_EQ(d.drawopts.opacity, def_drawoptions.opacity);
  EXPECT_EQ(d.drawopts.with_blending, def_drawoptions.with_blending);
  EXPECT_EQ(d.loaded, 0);
  EXPECT_EQ(d.img.sprite, nullptr) << "nothing is loaded before it is needed";

  // A template is copied except for palette, transparency and zoom, and
  // nothing loads before the first query.
  SpriteSliceData templ;
  templ.spritetype = sprTypeWalkabout;
  templ.record = 2;
  templ.frame = 3;
  // These three values differ from the defaults so that the checks below can tell a reset field
  // from a copied one.
  templ.pal = 2;
  templ.trans = 0;
  templ.zoom = 3.0f;
  Slice* made = keep(NewSpriteSlice(nullptr, templ));
  SpriteSliceData& m = dat(made);
  EXPECT_EQ(m.record, 2);
  EXPECT_EQ(m.pal, -1);
  EXPECT_EQ(m.trans, -1);
  EXPECT_EQ(m.zoom, 1.0f);
  EXPECT_EQ(m.img.sprite, nullptr);
  // The first call that needs the image. It loads record 2 on the way, which is what fills the
  // size and palette checked next; frame 3 is within 0 to 7 and stays.
  EXPECT_EQ(sprite_slice_num_frames(&m, made), 8);
  EXPECT_EQ(m.loaded, -1);
  EXPECT_EQ(m.frame, 3);
  EXPECT_EQ(made->Width, 20);
  EXPECT_EQ(made->Height, 20);
  // Colour 5 of palette 3 is 16 * 4 + 5 = 69. The template's palette 2 would have given 53.
  EXPECT_EQ(m.img.pal->col[5], palette_colour(3, 5)) << "record 2's default palette is 3";
}

// One slice is taken through a series of changes, each building on the last, so the order of the
// calls matters. The palette shows in colour 1: 49 for record 1's default palette 2, then 17 once
// palette 0 is set.
TEST_F(SpriteSlices, ChangeSpriteSliceStoresAndReloads) {
  Slice* sl = walkabout(1, 2);
  SpriteSliceData& d = dat(sl);
  EXPECT_EQ(d.loaded, -1) << "a change loads the image again";
  EXPECT_EQ(d.frame, 2);
  EXPECT_EQ(pixels_of(d.img.sprite[2]), walkabout_pixels(1, 2));
  EXPECT_EQ(d.img.pal->col[1], palette_colour(2, 1)) << "default palette of record 1";

  ChangeSpriteSlice(sl, -2, 2, 0);
  EXPECT_EQ(d.record, 2);
  EXPECT_EQ(d.pal, 0);
  EXPECT_EQ(d.img.pal->col[1], palette_colour(0, 1));
  EXPECT_EQ(pixels_of(d.img.sprite[2]), walkabout_pixels(2, 2));

  // Keep values change nothing; flags store -1 for any non-zero value.
  ChangeSpriteSlice(sl);
  EXPECT_EQ(d.record, 2);
  EXPECT_EQ(d.pal, 0);
  EXPECT_EQ(d.frame, 2);
  EXPECT_EQ(d.flipHoriz, 0);
  EXPECT_EQ(d.trans, -1);
  // Flip values 7 and 1 both end up as -1, and a transparency of 0 is stored as 0. In the next
  // call the vertical flip gets its keep value -2 and so stays -1 while the horizontal one is
  // cleared.
  ChangeSpriteSlice(sl, -2, -1, -2, -1, 7, 1, 0);
  EXPECT_EQ(d.flipHoriz, -1);
  EXPECT_EQ(d.flipVert, -1);
  EXPECT_EQ(d.trans, 0);
  ChangeSpriteSlice(sl, -2, -1, -2, -1, 0, -2, 3);
  EXPECT_EQ(d.flipHoriz, 0);
  EXPECT_EQ(d.flipVert, -1);
  EXPECT_EQ(d.trans, -1);

  // A record past the last one is clamped when the image is made again.
  ChangeSpriteSlice(sl, -2, 50);
  EXPECT_EQ(d.record, kWalkabouts - 1);
  EXPECT_TRUE(log.error_lines().empty()) << log.text();
}

TEST_F(SpriteSlices, ChangeSpriteSliceRefusesTypesOutsideTheTable) {
  // -2 is missing from the list because it means "keep the type" and is accepted.
  for (int32_t type : {13, -1, -3}) {
    SCOPED_TRACE(type);
    Slice* sl = walkabout(1, 2);
    SpriteSliceData& d = dat(sl);
    // The pointer is compared after the refused call: an unchanged address together with unchanged
    // fields shows that the call returned before it touched the image.
    Frame* image = d.img.sprite;
    ChangeSpriteSlice(sl, type, 0, 1, 5, 1, 1, 0);
    EXPECT_TRUE(
        log.contains("(BUG) ERROR: CHANGESPRITESLICE: Invalid type " + std::to_string(type)));
    // Nothing else changed, not even the other arguments.
    EXPECT_EQ(d.spritetype, sprTypeWalkabout);
    EXPECT_EQ(d.record, 1);
    EXPECT_EQ(d.pal, -1);
    EXPECT_EQ(d.frame, 2);
    EXPECT_EQ(d.flipHoriz, 0);
    EXPECT_EQ(d.trans, -1);
    EXPECT_EQ(d.img.sprite, image);
  }
  // Tilesets are in the table; only setspritetoasset gives type -1.
  Slice* sl = walkabout(0);
  ChangeSpriteSlice(sl, sprTypeTileset, 0);
  EXPECT_EQ(dat(sl).spritetype, sprTypeTileset);
  EXPECT_EQ(dat(sl).paletted, 0);
  EXPECT_EQ(sl->Width, 320);
  ChangeSpriteSlice(sl, sprTypeTilesetStrip, 0);
  EXPECT_EQ(dat(sl).spritetype, sprTypeTilesetStrip);
  EXPECT_EQ(sl->Height, 3200);
}

// A backdrop has paletted 0, so palette 5 is turned down and pal stays -1. The last check tells
// the two kinds of report apart by the text in front of the message.
TEST_F(SpriteSlices, PaletteOnAnUnpalettedTypeIsReportedAndKept) {
  Slice* sl = sprite();
  ChangeSpriteSlice(sl, sprTypeBackdrop, 0);
  SpriteSliceData& d = dat(sl);
  EXPECT_EQ(d.paletted, 0);
  EXPECT_EQ(sl->Width, 320);
  ChangeSpriteSlice(sl, -2, -1, 5);
  EXPECT_TRUE(
      log.contains("Attempt to set a palette (5) on an unpaletted Backdrop sprite slice"));
  EXPECT_EQ(d.pal, -1);
  EXPECT_FALSE(log.contains("ERROR: Attempt")) << "an error line, not an error screen";
}

TEST_F(SpriteSlices, FrameChangesFollowTheLoadedImage) {
  // Loaded and unscaled: only frames of the image are taken.
  Slice* sl = walkabout(0, 3);
  SpriteSliceData& d = dat(sl);
  // Valid frames are 0 to 7. A number outside is dropped, not clamped, as long as the image is
  // loaded and unscaled: the slice stays on frame 3, not on 7.
  ChangeSpriteSlice(sl, -2, -1, -2, 9);
  EXPECT_EQ(d.frame, 3) << "frame 9 of an 8-frame walkabout is ignored";
  ChangeSpriteSlice(sl, -2, -1, -2, 7);
  EXPECT_EQ(d.frame, 7);

  // A frame given with a new type is checked against the new image: a
  // one-frame backdrop does not refuse a walkabout frame.
  Slice* back = sprite();
  ChangeSpriteSlice(back, sprTypeBackdrop, 0);
  // Had frame 5 been checked before the type changed, it would have met the backdrop's single
  // frame and been dropped. The new image has to be loaded first.
  ChangeSpriteSlice(back, sprTypeWalkabout, 1, -2, 5);
  EXPECT_EQ(dat(back).frame, 5);
  EXPECT_EQ(back->Width, 20);

  // Not loaded: stored as it is and clamped when the image loads.
  SpriteSliceData templ;
  templ.spritetype = sprTypeWalkabout;
  Slice* lazy = keep(NewSpriteSlice(nullptr, templ));
  // With no image there is nothing to check against, so 9 is kept for now. The load then clamps it
  // to the last frame, 7, where the loaded slice above ignored the same number.
  ChangeSpriteSlice(lazy, -2, -1, -2, 9);
  EXPECT_EQ(dat(lazy).frame, 9);
  EXPECT_EQ(dat(lazy).img.sprite, nullptr) << "a frame alone loads nothing";
  LoadSpriteSliceImage(lazy);
  EXPECT_EQ(dat(lazy).frame, 7);
}

TEST_F(SpriteSlices, WrongAndNullSlicesAreReported) {
  Slice* rect = keep(NewSliceByType(slRectangle));
  // Each entry pairs a call with its message for a null slice, so one loop can run the null check
  // and the wrong-type check on all four functions.
  const std::pair<std::function<void(Slice*)>, std::string> calls[] = {
      {[](Slice* s) { ChangeSpriteSlice(s, 4); }, "ChangeSpriteSlice null ptr"},
      {[](Slice* s) { ScaleSpriteSlice(s, XYPair{4, 4}); }, "ScaleSpriteSlice null ptr"},
      {[](Slice* s) { DissolveSpriteSlice(s, 1, 5); }, "DissolveSpriteSlice null ptr"},
      {[](Slice* s) { CancelSpriteSliceDissolve(s); }, "CancelSpriteSliceDissolve null ptr"},
  };
  for (const auto& [call, null_message] : calls) {
    SCOPED_TRACE(null_message);
    call(nullptr);
    EXPECT_TRUE(log.contains(null_message));
    // The log keeps the lines of earlier calls, and after the first round it already names the
    // rectangle. Only a rising count proves that this call reported something.
    const int before = log.count("Rectangle");
    call(rect);
    EXPECT_GT(log.count("Rectangle"), before) << "the type error names the slice";
  }
  spritesliceupdate(rect);
  EXPECT_TRUE(log.contains("SPRITESLICEUPDATE: invalid ptr"));
  setspritetoasset(nullptr, "x.png");
  EXPECT_TRUE(log.contains("SETSPRITETOASSET: null ptr"));
  // The dissolve query answers 0 for a slice of another type as well as for null, so callers can
  // ask without testing first.
  EXPECT_EQ(SpriteSliceIsDissolving(rect), 0);
  EXPECT_EQ(SpriteSliceIsDissolving(nullptr), 0);
}

// ---- Loading the image -----------------------------------------------------------

TEST_F(SpriteSlices, LoadedImageGivesItsSizeExceptToFilledSides) {
  struct Case {
    bool fill;
    uint8_t mode;
    int want_w, want_h;
  } cases[] = {
      {false, sliceFillFull, 20, 20},
      {true, sliceFillHoriz, 99, 20},
      {true, sliceFillVert, 20, 99},
      {true, sliceFillFull, 99, 99},
  };
  // The first case shows that the fill mode counts only when Fill is set: with Fill off, even
  // sliceFillFull lets the image set both sides.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fill) + " mode " + std::to_string(c.mode));
    Slice* sl = walkabout(0);
    sl->Fill = c.fill;
    sl->FillMode = c.mode;
    // 99 is a size no image here has, so a side that still reads 99 was left to the layout and one
    // that reads 20 was set by the image.
    sl->Width = sl->Height = 99;
    LoadSpriteSliceImage(sl);
    EXPECT_EQ(sl->Width, c.want_w);
    EXPECT_EQ(sl->Height, c.want_h);
    // A freshly made image gives its size to both sides; the next layout
    // fills the slice again.
    sl->Width = sl->Height = 99;
    ChangeSpriteSlice(sl, -2, 1);
    EXPECT_EQ(sl->Width, 20);
    EXPECT_EQ(sl->Height, 20);
  }
}

// A placeholder takes the slice's size only if both sides are positive. One bad side replaces
// both: 0 x 10 and 12 x -1 become 16 x 16, not 16 x 10 or 12 x 16.
TEST_F(SpriteSlices, MissingImageShowsPlaceholderCross) {
  struct Case {
    int w, h;
    int want_w, want_h;
  } cases[] = {{0, 0, 16, 16}, {30, 10, 30, 10}, {0, 10, 16, 16}, {12, -1, 16, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Slice* sl = sprite();
    sl->Width = c.w;
    sl->Height = c.h;
    setspritetoasset(sl, "no_such_picture.png");
    const SpriteSliceData& d = dat(sl);
    EXPECT_EQ(d.spritetype, sprTypeFrame);
    ASSERT_NE(d.img.sprite, nullptr);
    const Frame& f = *d.img.sprite;
    ASSERT_EQ(f.w, c.want_w);
    ASSERT_EQ(f.h, c.want_h);
    EXPECT_EQ(sl->Width, c.want_w);
    // The placeholder is held in both places, as the unscaled image and as its source.
    EXPECT_EQ(d.source, d.img.sprite);
    const uint8_t cross = uilook[3];
    EXPECT_EQ(f.image[0], cross);
    EXPECT_EQ(f.image[(f.h - 1) * f.pitch + f.w - 1], cross);
    EXPECT_EQ(f.image[f.w - 1], cross);
    EXPECT_EQ(f.image[(f.h - 1) * f.pitch], cross);
    // The diagonals meet the top row only at its corners, so the middle of that row must be 0: x =
    // 8 in the 16-wide picture, x = 15 in the 30-wide one.
    EXPECT_EQ(f.image[f.w / 2], 0) << "cleared beside the diagonals";
  }
  // The log line itself (the notification repeats the text).
  EXPECT_EQ(log.count(log_lines("! Data file missing:\nno_such_picture.png\nThe QUENDARO apparently "
                                "isn't installed properly. Try reinstalling, or report this "
                                "error.")),
            4);
}

TEST_F(SpriteSlices, AHugeSliceFromAFileGetsTheSmallPlaceholder) {
  // A slice file may state any size; a placeholder (or a resized copy) of
  // gigabytes must not be asked for. Found by fuzzing the slice reader.
  const XYPair sizes[] = {{100000, 100000}, {2000000000, 3}, {4097, 4096}};
  for (const XYPair& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    for (bool scaled : {false, true}) {
      Slice* sl = sprite();
      sl->Width = size.w;
      sl->Height = size.h;
      // Set directly, as a slice file could state it. Scaling would otherwise make a resized copy
      // as large as the slice, even from a small placeholder.
      if (scaled) dat(sl).scaled = -1;
      setspritetoasset(sl, "no_such_picture.png");
      // A second load must not grow the image again: the slice took the placeholder's 16 x 16, so
      // a scaled slice has nothing large to resize to either.
      LoadSpriteSliceImage(sl, false);
      const SpriteSliceData& d = dat(sl);
      ASSERT_NE(d.img.sprite, nullptr);
      EXPECT_EQ(d.img.sprite->w, 16);
      EXPECT_EQ(d.img.sprite->h, 16);
    }
  }
  // The largest size allowed still gets a placeholder of its own size.
  Slice* sl = sprite();
  sl->Width = 4096;
  sl->Height = 4096;
  setspritetoasset(sl, "no_such_picture.png");
  ASSERT_NE(dat(sl).img.sprite, nullptr);
  EXPECT_EQ(dat(sl).img.sprite->w, 4096);
}

TEST_F(SpriteSlices, AssetWarningsAndFields) {
  // A file that exists but does not import is corrupt, not missing.
  write("broken.png", "not a picture");
  // The slice starts with record 1, frame 3 and palette 2, so the zeros and the -1 checked below
  // can only come from the switch to an asset.
  Slice* sl = walkabout(1, 3);
  ChangeSpriteSlice(sl, -2, -1, 2);
  // Data files are looked for by the name as given too: a full path finds it.
  setspritetoasset(sl, dir.at("broken.png"));
  const SpriteSliceData& d = dat(sl);
  EXPECT_EQ(d.spritetype, sprTypeFrame);
  ASSERT_TRUE(d.assetfile.has_value());
  EXPECT_EQ(*d.assetfile, dir.at("broken.png"));
  EXPECT_EQ(d.record, 0);
  EXPECT_EQ(d.frame, 0);
  EXPECT_EQ(d.paletted, 0);
  EXPECT_EQ(d.pal, -1);
  EXPECT_EQ(d.loaded, -1);

  EXPECT_TRUE(log.contains(log_lines("Data file corrupt:\n" + dir.at("broken.png") + "\n")));
  // The corrupt file has already logged one such line. The count is taken here so that the two
  // quiet calls can be shown to add none.
  const int warnings = log.count("Data file ");
  setspritetoasset(sl, "quiet.png", false);
  setspritetoasset(sl, "");
  EXPECT_EQ(log.count("Data file "), warnings) << "no warning asked for, or no name";
  ASSERT_NE(d.img.sprite, nullptr);
  EXPECT_EQ(d.img.sprite->w, 20) << "the placeholder takes the size the walkabout gave";
}

// ---- Frame queries -------------------------------------------------------------------

TEST_F(SpriteSlices, FrameQueriesLoadFirstAndUseFrameIds) {
  // Old walkabouts number their frames 0, 1, 100, 101, 200, 201, 300, 301.
  SpriteSliceData templ;
  templ.spritetype = sprTypeWalkabout;
  templ.frame = 3;
  Slice* sl = keep(NewSpriteSlice(nullptr, templ));
  SpriteSliceData* d = &dat(sl);
  // Index 3 has id 101. Ids and indices are easy to mix up in these calls: the functions with
  // frameid in their name take or return ids such as 200, while set_frame takes the index 4 for
  // that same frame.
  EXPECT_EQ(sprite_slice_frameid(d, sl), 101);
  EXPECT_EQ(d->loaded, -1);
  EXPECT_EQ(sprite_slice_frameid_index(d, sl, 200, true), 4);
  // Id 250 does not exist. An exact search gives -1; an inexact one settles for the last id below
  // it in the same hundred, 201, which is index 5.
  EXPECT_EQ(sprite_slice_frameid_index(d, sl, 250, true), -1);
  EXPECT_EQ(sprite_slice_frameid_index(d, sl, 250, false), 5);
  EXPECT_EQ(sprite_slice_set_frameid(d, sl, 300, false), 6);
  EXPECT_EQ(d->frame, 6);
  // A failed exact search returns -1 and must leave the current frame alone. The same holds for
  // set_frame with 8 or -1.
  EXPECT_EQ(sprite_slice_set_frameid(d, sl, 400, true), -1);
  EXPECT_EQ(d->frame, 6);
  sprite_slice_set_frame(d, sl, 8);   // past the last frame
  EXPECT_EQ(d->frame, 6);
  sprite_slice_set_frame(d, sl, -1);
  EXPECT_EQ(d->frame, 6);
  sprite_slice_set_frame(d, sl, 1);
  EXPECT_EQ(d->frame, 1);
  // Hundred 3 holds the ids 300 and 301, hence 2, whatever the current frame is.
  EXPECT_EQ(sprite_slice_frame_group(d, sl, 3), 2);

  // The group of the current frame is its index / 100: index 250 asks for
  // group 2, here ids 200..250.
  Frame* many = frame_new(2, 2, 251, true);
  Slice* big = given(many);
  SpriteSliceData* b = &dat(big);
  EXPECT_EQ(sprite_slice_num_frames(b, big), 251);
  sprite_slice_set_frame(b, big, 250);
  EXPECT_EQ(b->frame, 250);
  // -1 stands for the group of the current frame: ids 200 to 250 are 51 frames. Group 1 is
  // complete, 100 to 199.
  EXPECT_EQ(sprite_slice_frame_group(b, big, -1), 51);
  EXPECT_EQ(sprite_slice_frame_group(b, big, 1), 100);
}

// ---- Scaling ---------------------------------------------------------------------

TEST_F(SpriteSlices, ScaledSpriteShowsItsFrameResized) {
  // Scaling keeps two images: source stays the full array of eight frames, and img.sprite becomes
  // a single resized frame. The test follows this pair through drawing, a changed width and a
  // changed frame number.
  Slice* sl = walkabout(1, 2);
  ScaleSpriteSlice(sl, XYPair{40, 30});
  SpriteSliceData& d = dat(sl);
  EXPECT_EQ(d.scaled, -1);
  EXPECT_EQ(sl->Width, 40);
  EXPECT_EQ(sl->Height, 30);
  ASSERT_NE(d.img.sprite, nullptr);
  EXPECT_NE(d.img.sprite, d.source) << "one resized frame";
  EXPECT_EQ(d.img.sprite->w, 40);
  EXPECT_EQ(d.img.sprite->h, 30);
  EXPECT_EQ(d.img.pal, nullptr) << "the palette is drawn into the resized pixels";
  EXPECT_EQ(d.source->arraylen, 8);

  // The resized pixels are those of frame 2.
  Palette16* pal = palette16_load(-1, sprTypeWalkabout, 1);
  // Rebuilds the expected picture by hand from source frame 2. The palette was loaded with -1 for
  // record 1, which selects that record's default.
  Frame* want = frame_scaled32(&d.source[2], 40, 30, master_palette, pal);
  palette16_unload(&pal);
  ASSERT_NE(want, nullptr);
  ASSERT_NE(d.img.sprite->surf, nullptr);
  const auto* got_px = static_cast<const uint32_t*>(d.img.sprite->surf->pixels);
  const auto* want_px = static_cast<const uint32_t*>(want->surf->pixels);
  EXPECT_EQ(std::vector<uint32_t>(got_px, got_px + 40 * 30),
            std::vector<uint32_t>(want_px, want_px + 40 * 30));
  frame_unload(&want);

  // Drawing keeps frame 2, draw after draw.
  for (int i = 0; i < 3; ++i) {
    // The resized image has one frame while d.frame is 2. The draw must not take that for an
    // out-of-range frame and reset it to 0.
    DrawSpriteSlice(sl, page);
    EXPECT_EQ(d.frame, 2);
  }
  Frame* image = d.img.sprite;
  LoadSpriteSliceImage(sl);
  // The same pointer means the resized copy was reused. Only a different size, frame or source
  // makes a new one.
  EXPECT_EQ(d.img.sprite, image) << "same size: nothing to make again";
  sl->Width = 24;   // a layout resized the slice
  LoadSpriteSliceImage(sl);
  EXPECT_EQ(d.img.sprite->w, 24);
  EXPECT_EQ(sl->Height, 30);

  // Any other frame is another resized image, even frames past the end,
  // which the reload clamps.
  sprite_slice_set_frame(&d, sl, 5);
  EXPECT_EQ(d.frame, 5);
  ChangeSpriteSlice(sl, -2, -1, -2, 20);
  EXPECT_EQ(d.frame, 7);
  EXPECT_EQ(d.img.sprite->w, 24);
}

// Here no copy is made, so img.sprite is the whole array of eight frames even though scaled is
// set. The draw has to pick frame 2 itself; treating the image as a single frame would show frame
// 0.
TEST_F(SpriteSlices, SpriteScaledToItsOwnSizeShowsItsFrame) {
  Slice* sl = walkabout(0, 2);
  ScaleSpriteSlice(sl, XYPair{20, 20});
  SpriteSliceData& d = dat(sl);
  EXPECT_EQ(d.img.sprite, d.source) << "nothing to resize";
  expect_drawn_as(sl, 5, 6, [&](Frame* dest) {
    frame_draw(&d.source[2], d.img.pal, 5, 6, true, dest);
  }, "frame 2, not frame 0 of the array");
}

TEST_F(SpriteSlices, ScaledSpriteRebuildsWhenTheCacheReloadsItsFrames) {
  // Distinct colours, so that the resized pixels show which frame they are.
  RGBcolor saved[256];
  std::copy(master_palette, master_palette + 256, saved);
  // The first field is i itself, so all 256 entries differ; the other two wrap at 256. The old
  // palette is saved above and copied back at the end, because it is shared by the whole program.
  for (int i = 0; i < 256; ++i) master_palette[i] = RGBcolor{uint8_t(i), uint8_t(3 * i), uint8_t(7 * i), 255};
  Slice* sl = walkabout(1, 2);
  ScaleSpriteSlice(sl, XYPair{40, 30});
  SpriteSliceData& d = dat(sl);
  ASSERT_NE(d.img.sprite, nullptr);
  Frame* const source = d.source;
  // Looks up img.sprite at every call, so it reads the new image after a rebuild and not the one
  // that was freed.
  const auto scaled_pixels = [&] {
    const auto* px = static_cast<const uint32_t*>(d.img.sprite->surf->pixels);
    return std::vector<uint32_t>(px, px + 40 * 30);
  };
  const std::vector<uint32_t> before = scaled_pixels();
  LoadSpriteSliceImage(sl);
  EXPECT_EQ(scaled_pixels(), before) << "nothing reloaded: nothing to rebuild";

  // The lump changes on disk and the cache reloads the sprite into the same
  // records: the slice's resized copy is stale and is made again.
  std::string walkabouts;
  for (int r = 0; r < kWalkabouts; ++r) {
    std::vector<Pixels> frames;
    // Shifts the patterns by three: frame 2 now holds what was frame 5. The slice still shows
    // frame 2, so its resized pixels must change.
    for (int f = 0; f < 8; ++f) frames.push_back(walkabout_pixels(r, (f + 3) % 8));
    walkabouts += fixtures::pt_record_bytes(frames, 20, 20);
  }
  write("game.pt4", walkabouts);
  // Comes after the write and before the cache update, so the update reads the new lump.
  really_close_lazy_files();
  sprite_update_cache_type(sprTypeWalkabout);
  // The address of the source stays the same, so the slice cannot notice the reload by comparing
  // pointers. The raised reload_count is what sets the old and new contents apart.
  ASSERT_EQ(d.source, source) << "replaced in place";
  EXPECT_EQ(source->reload_count, 1);

  LoadSpriteSliceImage(sl);
  Palette16* pal = palette16_load(-1, sprTypeWalkabout, 1);
  Frame* want = frame_scaled32(&d.source[2], 40, 30, master_palette, pal);
  palette16_unload(&pal);
  ASSERT_NE(want, nullptr);
  const auto* want_px = static_cast<const uint32_t*>(want->surf->pixels);
  EXPECT_EQ(scaled_pixels(), std::vector<uint32_t>(want_px, want_px + 40 * 30));
  EXPECT_NE(scaled_pixels(), before);
  frame_unload(&want);
  std::copy(saved, saved + 256, master_palette);
}

// ---- Dissolves ---------------------------------------------------------------------

TEST_F(SpriteSlices, DissolveArgumentsAreClamped) {
  // Types are held to 0..17. With a time of 0 or more the tick is held to -1..time + 1, so 50
  // becomes 11 for a time of 10. A negative time, meaning the default length, puts the tick at 0.
  // The time itself is stored as given, even -7.
  struct Case {
    int32_t type, time, start;
    int32_t want_type, want_tick;
  } cases[] = {
      {20, 10, 50, 17, 11}, {-3, 10, -5, 0, -1}, {5, -1, 5, 5, 0},
      {5, 10, 11, 5, 11},   {5, -7, 3, 5, 0},    {17, 3, -1, 17, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.time) + " " +
                 std::to_string(c.start));
    Slice* sl = sprite();
    DissolveSpriteSlice(sl, c.type, c.time, c.start, true, false);
    const SpriteSliceData& d = dat(sl);
    EXPECT_EQ(d.d_type, c.want_type);
    EXPECT_EQ(d.d_time, c.time);
    EXPECT_EQ(d.d_tick, c.want_tick);
    EXPECT_TRUE(d.dissolving);
    EXPECT_TRUE(d.d_back);
    EXPECT_FALSE(d.d_auto);
  }
  Slice* sl = sprite();
  DissolveSpriteSlice(sl, 1, 5, 0, false, true);
  EXPECT_EQ(SpriteSliceIsDissolving(sl), -1);
  EXPECT_EQ(SpriteSliceIsDissolving(sl, true), -1);
  // With its second argument true the query counts automatic dissolves only. Turning d_auto off
  // therefore changes that answer and not the plain one.
  dat(sl).d_auto = false;
  EXPECT_EQ(SpriteSliceIsDissolving(sl, true), 0);
  EXPECT_EQ(SpriteSliceIsDissolving(sl), -1);
  dat(sl).d_auto = true;
  CancelSpriteSliceDissolve(sl);
  EXPECT_FALSE(dat(sl).dissolving);
  EXPECT_FALSE(dat(sl).d_auto);
  EXPECT_EQ(SpriteSliceIsDissolving(sl), 0);
}

// Runs the dissolve to its end by drawing, since each draw of an automatic dissolve moves the tick
// on by one. The lengths follow from the sizes: 40 / 10 = 4, 2.5 goes to 2, 3.5 to 4, and 0.4 to
// 0.
TEST_F(SpriteSlices, AutomaticDissolveLastsItsLength) {
  // The default length is a tenth of width plus height, halves to even.
  struct Case {
    int w, h;
    int length;
  } cases[] = {{20, 20, 4}, {15, 10, 2}, {25, 10, 4}, {3, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Slice* sl = given(frame_new(c.w, c.h, 1, true));
    DissolveSpriteSlice(sl, 0, -1, 0, false, true);
    SpriteSliceData& d = dat(sl);
    int draws = 0;
    // The limit of 20 ends the loop for the 3 x 1 image, whose dissolve never finishes, and would
    // also stop a dissolve that hangs.
    while (d.dissolving && draws < 20) {
      DrawSpriteSlice(sl, page);
      ++draws;
    }
    if (c.length < 1) {
      // Too short to dissolve: drawn plainly, and nothing advances.
      EXPECT_EQ(draws, 20);
      EXPECT_EQ(d.d_tick, 0);
      CancelSpriteSliceDissolve(sl);
      continue;
    }
    // For length 4 the draws show ticks 0 to 4. The fifth raises the tick to 5, which is past the
    // length and ends the dissolve.
    EXPECT_EQ(draws, c.length + 1) << "ends after the draw that passes the length";
    EXPECT_EQ(d.d_tick, c.length + 1);
    EXPECT_FALSE(d.d_auto);
  }
}

// A backwards dissolve draws time minus tick: with a time of 4, tick 1 is drawn as 3 and tick 3 as
// 1. The stored tick is left as it is, because the dissolve is not automatic.
TEST_F(SpriteSlices, DissolveDrawsTheTickOfItsDirection) {
  Slice* sl = walkabout(0, 1);
  SpriteSliceData& d = dat(sl);
  struct Case {
    bool back;
    int32_t tick, drawn_tick;
  } cases[] = {{false, 1, 1}, {true, 1, 3}, {true, 3, 1}};
  for (const Case& c : cases) {
    DissolveSpriteSlice(sl, 2, 4, c.tick, c.back, false);
    expect_drawn_as(sl, 3, 4, [&](Frame* dest) {
      frame_draw_dissolved(&d.source[1], d.img.pal, 3, 4, true, dest, &d.drawopts, 4,
                           c.drawn_tick, 2);
    }, "back " + std::to_string(c.back) + " tick " + std::to_string(c.tick));
    EXPECT_EQ(d.d_tick, c.tick) << "only automatic dissolves advance";
  }
  DissolveSpriteSlice(sl, 2, 0, 0, false, false);
  expect_drawn_as(sl, 3, 4, [&](Frame* dest) {
    frame_draw(&d.source[1], d.img.pal, 3, 4, true, dest, &d.drawopts);
  }, "a length of 0 draws plainly");
}

// ---- Drawing ---------------------------------------------------------------------

TEST_F(SpriteSlices, DrawMatchesTheBlitsItStandsFor) {
  Slice* sl = walkabout(2, 5);
  ChangeSpriteSlice(sl, -2, -1, 1);
  SpriteSliceData& d = dat(sl);
  // Points into the slice's source array. It stays usable through the whole test because only
  // palette, flips, transparency and blending change, not the record.
  Frame* frame = &d.source[5];
  expect_drawn_as(sl, 7, 9, [&](Frame* dest) { frame_draw(frame, d.img.pal, 7, 9, true, dest); },
                  "plain");
  ChangeSpriteSlice(sl, -2, -1, -2, -1, -2, -2, 0);
  expect_drawn_as(sl, 7, 9, [&](Frame* dest) { frame_draw(frame, d.img.pal, 7, 9, false, dest); },
                  "opaque");

  const std::pair<int, int> flips[] = {{1, 0}, {0, 1}, {1, 1}};
  for (const auto& [h, v] : flips) {
    ChangeSpriteSlice(sl, -2, -1, -2, -1, h, v);
    expect_drawn_as(sl, 1, 2, [&](Frame* dest) {
      // The reference flips a duplicate, as frame_flip_horiz and frame_flip_vert change the frame
      // in place. The source is shared with the sprite cache, and the check after the loop makes
      // sure the slice's own draw left it alone as well.
      Frame* copy = frame_duplicate(frame);
      if (h) frame_flip_horiz(copy);
      if (v) frame_flip_vert(copy);
      frame_draw(copy, d.img.pal, 1, 2, false, dest);
      frame_unload(&copy);
    }, "flips " + std::to_string(h) + std::to_string(v));
  }
  EXPECT_EQ(pixels_of(*frame), walkabout_pixels(2, 5)) << "the cached sprite is not flipped";

  // Clears the flips left by the loop. Transparency is still 0 from the opaque step, which is why
  // this reference passes false too.
  ChangeSpriteSlice(sl, -2, -1, -2, -1, 0, 0);
  d.drawopts.with_blending = 1;
  d.drawopts.opacity = 0.5f;
  d.drawopts.blend_mode = blendAdd;
  expect_drawn_as(sl, 0, 0, [&](Frame* dest) {
    DrawOptions opts = d.drawopts;
    frame_draw(frame, d.img.pal, 0, 0, false, dest, &opts);
  }, "blended");
  EXPECT_TRUE(log.error_lines().empty()) << log.text();
}

TEST_F(SpriteSlices, ZoomDrawsThroughRotationAtTheSlicePosition) {
  Slice* sl = walkabout(0, 0);
  // Drawn opaque, so colour 0 is painted as well. Otherwise clear pixels at the edge would make
  // the measured box below smaller than the picture.
  ChangeSpriteSlice(sl, -2, -1, -2, -1, -2, -2, 0);
  SpriteSliceData& d = dat(sl);
  d.zoom = 2.0f;
  expect_drawn_as(sl, 4, 8, [&](Frame* dest) {
    Frame* big = frame_rotozoom(&d.source[0], d.img.pal, 0.0, 2.0, 2.0, 0);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->w, 40);
    frame_draw(big, d.img.pal, 4, 8, false, dest);
    frame_unload(&big);
  }, "zoom 2");
  // Every pixel of the doubled, opaque picture is on the page, from (4, 8).
  Frame* p = pageframe(page);
  // The box starts inside out, minimum 64 and maximum -1, so the first drawn pixel sets all four
  // sides. The 40 x 40 picture at (4, 8) ends at 4 + 39 = 43 and 8 + 39 = 47.
  int minx = 64, miny = 64, maxx = -1, maxy = -1;
  for (int y = 0; y < p->h; ++y)
    for (int x = 0; x < p->w; ++x)
      if (p->image[y * p->pitch + x] != kBack) {
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
      }
  EXPECT_EQ(minx, 4);
  EXPECT_EQ(miny, 8);
  EXPECT_EQ(maxx, 43);
  EXPECT_EQ(maxy, 47);
  EXPECT_EQ(sl->Width, 20) << "the slice keeps the image's own size";
  EXPECT_EQ(sl->Height, 20);

  // Zoom goes back to 1 so that only the rotation is tested. The slice's angle reaches
  // frame_rotozoom with its sign reversed.
  d.zoom = 1.0f;
  d.rotate = 90;
  expect_drawn_as(sl, 4, 8, [&](Frame* dest) {
    Frame* turned = frame_rotozoom(&d.source[0], d.img.pal, -90.0, 1.0, 1.0, 0);
    ASSERT_NE(turned, nullptr);
    frame_draw(turned, d.img.pal, 4, 8, false, dest);
    frame_unload(&turned);
  }, "rotate 90 turns by -90");
}

// Drawing changes the slice here: flips and the dissolve are cleared in its data, not merely
// skipped for one draw. The second draw confirms that they do not come back.
TEST_F(SpriteSlices, ThirtyTwoBitImageDropsFlipsAndDissolves) {
  Slice* sl = given(frame_new(8, 8, 1, true, false, true));
  SpriteSliceData& d = dat(sl);
  d.flipHoriz = -1;
  d.flipVert = -1;
  DissolveSpriteSlice(sl, 3, 10);
  DrawSpriteSlice(sl, page);
  EXPECT_EQ(d.flipHoriz, 0);
  EXPECT_EQ(d.flipVert, 0);
  EXPECT_FALSE(d.dissolving);
  DrawSpriteSlice(sl, page);
  EXPECT_EQ(d.flipHoriz, 0) << "cleared for good";
}

TEST_F(SpriteSlices, OutOfRangeFrameIsReportedAndReset) {
  Slice* parent = keep(NewSliceByType(slContainer));
  // Only the parent is given to keep; the child is left to go with it when TearDown deletes the
  // parent. The parent also gives SlicePath something to name in the message.
  Slice* sl = NewSliceByType(slSprite, parent);
  ChangeSpriteSlice(sl, sprTypeWalkabout, 0);
  dat(sl).frame = 12;   // set behind the setters' back
  DrawSpriteSlice(sl, page);
  EXPECT_TRUE(log.contains("out of range frame 12 for slice " + SlicePath(sl)));
  EXPECT_EQ(dat(sl).frame, 0);
  const std::vector<std::string> lines = log.error_lines();
  ASSERT_FALSE(lines.empty());
  // find returning 0 means the line begins with the mark. A frame out of range at draw time counts
  // as a program fault, unlike bad numbers in a slice file.
  EXPECT_EQ(lines.back().find("(BUG) "), 0u) << lines.back();
}

// ---- Cloning ---------------------------------------------------------------------

TEST_F(SpriteSlices, CloneCopiesSettingsAndSharesOnlyGivenImages) {
  Slice* sl = walkabout(1, 4);
  ChangeSpriteSlice(sl, -2, -1, 2, -1, 1, 0, 0);
  SpriteSliceData& d = dat(sl);
  DissolveSpriteSlice(sl, 6, 12, 3, true, true);
  // These fields are set to values other than their defaults, so each check on the copy can tell a
  // copied field from a fresh one, whichever of the two is expected.
  d.drawopts.opacity = 0.25f;
  d.drawopts.with_blending = 1;
  d.load_asset_as_32bit = -1;
  d.rotate = 45;
  d.zoom = 3.0f;
  d.rotozoom_smooth = 1;
  Slice* copy = keep(CloneSliceTree(sl));
  ASSERT_NE(copy, nullptr);
  const SpriteSliceData& c = dat(copy);
  EXPECT_EQ(c.spritetype, sprTypeWalkabout);
  EXPECT_EQ(c.record, 1);
  EXPECT_EQ(c.frame, 4);
  EXPECT_EQ(c.pal, 2);
  EXPECT_EQ(c.paletted, -1);
  EXPECT_EQ(c.flipHoriz, -1);
  EXPECT_EQ(c.trans, 0);
  EXPECT_EQ(c.load_asset_as_32bit, -1);
  EXPECT_TRUE(c.dissolving && c.d_back && c.d_auto);
  EXPECT_EQ(c.d_type, 6);
  EXPECT_EQ(c.d_time, 12);
  EXPECT_EQ(c.d_tick, 3);
  EXPECT_EQ(c.drawopts.opacity, 0.25f);
  EXPECT_EQ(c.drawopts.with_blending, 1);
  EXPECT_EQ(c.rotate, 0) << "rotation and zoom are not copied";
  EXPECT_EQ(c.zoom, 1.0f);
  EXPECT_EQ(c.rotozoom_smooth, 0);
  EXPECT_EQ(c.loaded, 0) << "a record image loads on first use";
  EXPECT_EQ(c.img.sprite, nullptr);

  // Two slices hold the same Frame, each through img.sprite and source, which makes the 4
  // references checked below. A given Frame belongs to no record and could not be loaded again for
  // the copy, so the copy is loaded from the start.
  Slice* shown = given(frame_new(6, 4, 2, true));
  LoadSpriteSliceImage(shown);
  Slice* shown_copy = keep(CloneSliceTree(shown));
  const SpriteSliceData& s = dat(shown);
  const SpriteSliceData& sc = dat(shown_copy);
  EXPECT_EQ(sc.img.sprite, s.img.sprite);
  EXPECT_EQ(sc.source, s.source);
  EXPECT_EQ(sc.loaded, -1);
  EXPECT_EQ(s.source->refcount, 4) << "image and source of both slices";

  Slice* asset = sprite();
  setspritetoasset(asset, "picture.png", false);
  Slice* asset_copy = keep(CloneSliceTree(asset));
  ASSERT_TRUE(dat(asset_copy).assetfile.has_value());
  EXPECT_EQ(*dat(asset_copy).assetfile, "picture.png");
}

// For a record type a stale image is loaded from the game again, but a given Frame has no record
// behind it. A reload that released source would lose the picture, so both the record change and
// the scaling must leave it in place.
TEST_F(SpriteSlices, GivenFrameSurvivesChangesThatReload) {
  Frame* frames = frame_new(6, 4, 3, true);
  Slice* sl = given(frames);
  ChangeSpriteSlice(sl, -2, 2, -2, 2);   // a record marks the image stale
  SpriteSliceData& d = dat(sl);
  ASSERT_EQ(d.source, frames) << "the given Frame is the only copy of the picture";
  EXPECT_EQ(d.img.sprite, frames);
  EXPECT_EQ(sl->Width, 6);
  EXPECT_EQ(d.frame, 2);
  ScaleSpriteSlice(sl, XYPair{12, 8});
  EXPECT_EQ(d.source, frames);
  EXPECT_EQ(d.img.sprite->w, 12);
}

// ---- Stored keys -------------------------------------------------------------------

TEST_F(SpriteSlices, SaveWritesOnlyWhatIsSet) {
  // Each entry builds its slice in a function, so it is made inside the loop under its own trace.
  // The lists show that frame, flips, dissolve, blending and opacity are left out at their
  // defaults, while sprtype, rec and trans are written for record types even then.
  struct Case {
    const char* what;
    std::function<Slice*()> make;
    std::vector<Key> keys;
  } cases[] = {
      {"defaults", [&] { return sprite(); },
       {{"sprtype", 0}, {"rec", 0}, {"pal", -1}, {"trans", -1}}},
      {"a walkabout with everything set",
       [&] {
         // Frame 3 is stored twice, as id 101 and as index 3. Flags are stored as -1, also
         // with_blending, which is 1 in memory.
         Slice* sl = walkabout(1, 3);
         ChangeSpriteSlice(sl, -2, -1, 2, -1, 1, 1, 0);
         ScaleSpriteSlice(sl, XYPair{30, 30});
         DissolveSpriteSlice(sl, 4, 9, 2, true, true);
         SpriteSliceData& d = dat(sl);
         d.drawopts.with_blending = 1;
         d.drawopts.blend_mode = blendMultiply;
         d.drawopts.opacity = 0.5f;
         return sl;
       },
       {{"sprtype", 4}, {"rec", 1}, {"pal", 2}, {"frameid", 101}, {"frame", 3},
        {"fliph", -1}, {"flipv", -1}, {"scaled", -1}, {"trans", 0}, {"dissolving", -1},
        {"d_back", -1}, {"d_auto", -1}, {"d_type", 4}, {"d_time", 9}, {"d_tick", 2},
        {"blend", -1}, {"blend_mode", 2}, {"opacity", 0.5}}},
      {"frame 1 has id 1; rotation and zoom are never stored",
       [&] {
         Slice* sl = walkabout(0, 1);
         dat(sl).zoom = 2.0f;
         dat(sl).rotate = 30;
         return sl;
       },
       {{"sprtype", 4}, {"rec", 0}, {"pal", -1}, {"frameid", 1}, {"frame", 1}, {"trans", -1}}},
      {"an unpaletted type has no palette",
       [&] {
         Slice* sl = sprite();
         ChangeSpriteSlice(sl, sprTypeBackdrop, 0);
         return sl;
       },
       {{"sprtype", 9}, {"rec", 0}, {"trans", -1}}},
      {"an asset",
       [&] {
         Slice* sl = sprite();
         setspritetoasset(sl, "a.png", false);
         dat(sl).load_asset_as_32bit = -1;
         return sl;
       },
       {{"sprtype", -1}, {"asset", 0}, {"32bit_asset", -1}, {"trans", -1}}},
      {"a given Frame cannot be saved",
       [&] { return given(frame_new(4, 4, 1, true)); }, {{"sprtype", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slice* sl = c.make();
    Reload::Node* n = Reload::createnode(doc, "slice");
    // A new node for each case keeps the lists apart. The given Frame writes its type before it is
    // reported, so sprtype is the only key there.
    SaveSpriteSlice(sl, n);
    const std::vector<Key> got = keys_of(n);
    EXPECT_EQ(got, c.keys) << text_of(got);
    Reload::freenode(n);
  }
  EXPECT_EQ(log.count("SAVESPRITESLICE: tried to save Frame sprite"), 1);
  SaveSpriteSlice(nullptr, node);
  EXPECT_TRUE(log.contains("SAVESPRITESLICE: null ptr"));
  EXPECT_EQ(Reload::NumChildren(node), 0);
}

TEST_F(SpriteSlices, SaveAndLoadRoundTrip) {
  Slice* sl = walkabout(2, 6);
  ChangeSpriteSlice(sl, -2, -1, 1, -1, 0, 1, 0);
  // The length is -1, so the start tick 3 is put to 0 before anything is saved. Both slices hold 0
  // afterwards.
  DissolveSpriteSlice(sl, 17, -1, 3, false, true);
  dat(sl).drawopts.with_blending = 1;
  dat(sl).drawopts.opacity = 0.75f;
  SaveSpriteSlice(sl, node);

  Slice* back = sprite();
  // The target slice is new, so every matching field came from the node. Unlike NewSpriteSlice,
  // the reader loads the image at once, which is why loaded and the width are already set.
  LoadSpriteSlice(back, node);
  const SpriteSliceData& a = dat(sl);
  const SpriteSliceData& b = dat(back);
  EXPECT_EQ(b.spritetype, a.spritetype);
  EXPECT_EQ(b.record, a.record);
  EXPECT_EQ(b.pal, a.pal);
  EXPECT_EQ(b.frame, 6);
  EXPECT_EQ(b.flipHoriz, a.flipHoriz);
  EXPECT_EQ(b.flipVert, a.flipVert);
  EXPECT_EQ(b.trans, a.trans);
  EXPECT_EQ(b.dissolving, a.dissolving);
  EXPECT_EQ(b.d_auto, a.d_auto);
  EXPECT_EQ(b.d_type, a.d_type);
  EXPECT_EQ(b.d_time, a.d_time);
  EXPECT_EQ(b.d_tick, a.d_tick);
  EXPECT_EQ(b.drawopts.with_blending, 1);
  EXPECT_FLOAT_EQ(b.drawopts.opacity, 0.75f);
  EXPECT_EQ(b.loaded, -1) << "the reader loads the image";
  EXPECT_EQ(back->Width, 20);
  EXPECT_TRUE(log.error_lines().empty()) << log.text();
}

// A Sprite node made of the given integer keys (and an optional asset).
Reload::Node* sprite_node(Reload::Doc* doc, const std::vector<std::pair<std::string, int64_t>>& keys) {
  // The caller frees the node with Reload::freenode. Keys are added in the given order, and an
  // empty list gives a node without keys, as used for the defaults.
  Reload::Node* n = Reload::createnode(doc, "slice");
  for (const auto& [k, v] : keys) SaveProp(n, k, v);
  return n;
}

// A game's slice file may name no asset at all: that is bad data, shown as
// the placeholder, never reported as a fault of the program.
TEST_F(SpriteSlices, EmptyAssetNameIsNoProgramFault) {
  Reload::Node* n = sprite_node(doc, {{"sprtype", -1}});
  SavePropStr(n, "asset", "");
  Slice* sl = sprite();
  LoadSpriteSlice(sl, n);
  // The draws are part of the test: a missing image must not be reported as a program fault when
  // it is shown either, both after reading the node and after setting the empty name with warnings
  // on.
  DrawSpriteSlice(sl, page);
  setspritetoasset(sl, "", true);
  DrawSpriteSlice(sl, page);
  ASSERT_TRUE(dat(sl).assetfile.has_value());
  EXPECT_EQ(*dat(sl).assetfile, "");
  EXPECT_EQ(log.text().find("(BUG)"), std::string::npos) << log.text();
  Reload::freenode(n);
}

TEST_F(SpriteSlices, LoadValidatesAndClamps) {
  // Each case lists the stored keys, a check on the slice after reading, and the message expected,
  // or null if none is looked for. The frame cases use the old ids: 201 is index 5, 150 falls back
  // to 101, index 3, and 950 finds nothing in its hundred and gives frame 0 even though frame 4 is
  // stored too.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int64_t>> keys;
    std::function<void(Slice*)> check;
    const char* message;
  } cases[] = {
      {"frame 9 of a walkabout is clamped when the image loads",
       {{"sprtype", 4}, {"rec", 1}, {"frame", 9}},
       [](Slice* s) { EXPECT_EQ(dat(s).frame, 7); }, nullptr},
      {"a frame id wins over the frame index", {{"sprtype", 4}, {"frameid", 201}, {"frame", 2}},
       [](Slice* s) { EXPECT_EQ(dat(s).frame, 5); }, nullptr},
      {"a missing frame id takes the last one below it in its hundred",
       {{"sprtype", 4}, {"frameid", 150}},
       [](Slice* s) { EXPECT_EQ(dat(s).frame, 3); }, nullptr},
      {"a hundred without frames leaves frame 0", {{"sprtype", 4}, {"frameid", 950}, {"frame", 4}},
       [](Slice* s) { EXPECT_EQ(dat(s).frame, 0); }, nullptr},
      {"a record past the last", {{"sprtype", 4}, {"rec", 50}},
       [](Slice* s) { EXPECT_EQ(dat(s).record, 0); },
       "LoadSpriteSlice: Invalid Walkabout spriteset 50"},
      {"a negative record", {{"sprtype", 4}, {"rec", -1}},
       [](Slice* s) { EXPECT_EQ(dat(s).record, 0); },
       "LoadSpriteSlice: Invalid Walkabout spriteset -1"},
      {"tilesets are not read", {{"sprtype", 11}, {"rec", 0}},
       [](Slice* s) { EXPECT_EQ(dat(s).spritetype, sprTypeFrame); },
       "LoadSpriteSlice: Unknown type 11"},
      {"nor is type 12", {{"sprtype", 12}},
       [](Slice* s) { EXPECT_EQ(dat(s).spritetype, sprTypeFrame); },
       "LoadSpriteSlice: Unknown type 12"},
      {"below -1", {{"sprtype", -2}},
       [](Slice* s) { EXPECT_EQ(dat(s).spritetype, sprTypeFrame); },
       "LoadSpriteSlice: Unknown type -2"},
      {"dissolve keys take the dissolve clamps",
       {{"sprtype", 4}, {"d_type", 30}, {"d_time", -5}, {"d_tick", 9}, {"dissolving", 1}},
       [](Slice* s) {
         // The reader applies the limits of DissolveSpriteSlice: 30 drops to 17, and the negative
         // time puts the tick at 0. The time differs from the setter's, though: -5 is read as -1,
         // where the setter would keep it.
         EXPECT_EQ(dat(s).d_type, 17);
         EXPECT_EQ(dat(s).d_time, -1);
         EXPECT_EQ(dat(s).d_tick, 0);
         EXPECT_TRUE(dat(s).dissolving);
       },
       nullptr},
      {"a tick within d_time + 1", {{"sprtype", 4}, {"d_time", 10}, {"d_tick", 100}},
       [](Slice* s) { EXPECT_EQ(dat(s).d_tick, 11); }, nullptr},
      {"blend mode clamped", {{"sprtype", 4}, {"blend_mode", 5}, {"blend", 3}},
       [](Slice* s) {
         // Mode 5 is brought down to 2, the highest one accepted here, and any non-zero blend
         // value such as 3 counts as 1.
         EXPECT_EQ(dat(s).drawopts.blend_mode, 2);
         EXPECT_EQ(dat(s).drawopts.with_blending, 1);
       },
       nullptr},
      {"absent keys read as their defaults", {},
       [](Slice* s) {
         const SpriteSliceData& d = dat(s);
         EXPECT_EQ(d.spritetype, 0);
         EXPECT_EQ(d.pal, -1);
         EXPECT_EQ(d.trans, -1);
         EXPECT_EQ(d.paletted, -1);
         EXPECT_EQ(d.drawopts.opacity, 1.0f);
         EXPECT_EQ(d.loaded, -1);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reload::Node* n = sprite_node(doc, c.keys);
    Slice* sl = sprite();
    // Messages pile up in one log over all cases, so the count before the call is needed to show
    // that this node was reported exactly once.
    const int before = c.message ? log.count(c.message) : 0;
    LoadSpriteSlice(sl, n);
    c.check(sl);
    if (c.message) {
      EXPECT_EQ(log.count(c.message), before + 1);
    }
    Reload::freenode(n);
  }
  // The reports are error screens (level 7), not bugs.
  for (const std::string& line : log.error_lines()) {
    // Only lines from the reader are tested; other error lines are outside this rule.
    if (line.find("LoadSpriteSlice") != std::string::npos) {
      EXPECT_EQ(line.find("(BUG)"), std::string::npos) << line;
    }
  }
}

TEST_F(SpriteSlices, LoadReadsOpacityAndAssets) {
  // Opacity is held to 0..1 on reading: 1.5 becomes 1 and -0.5 becomes 0.
  const std::pair<double, float> opacities[] = {{0.25, 0.25f}, {1.5, 1.0f}, {-0.5, 0.0f}};
  for (const auto& [stored, want] : opacities) {
    Reload::Node* n = sprite_node(doc, {{"sprtype", 4}});
    SavePropFloat(n, "opacity", stored);
    Slice* sl = sprite();
    LoadSpriteSlice(sl, n);
    EXPECT_FLOAT_EQ(dat(sl).drawopts.opacity, want) << stored;
    Reload::freenode(n);
  }

  Reload::Node* n = sprite_node(doc, {{"sprtype", -1}, {"32bit_asset", 1}, {"frame", 3}});
  SavePropStr(n, "asset", "missing_asset.png");
  // The slice shows frame 2 and the node asks for frame 3. The result must be 0, so neither the
  // old state nor the stored key may get through for an asset.
  Slice* sl = walkabout(1, 2);
  LoadSpriteSlice(sl, n);
  const SpriteSliceData& d = dat(sl);
  EXPECT_EQ(d.spritetype, sprTypeFrame);
  ASSERT_TRUE(d.assetfile.has_value());
  EXPECT_EQ(*d.assetfile, "missing_asset.png");
  EXPECT_EQ(d.load_asset_as_32bit, -1);
  EXPECT_EQ(d.frame, 0) << "an asset shows its first frame";
  EXPECT_TRUE(log.contains(log_lines("Data file missing:\nmissing_asset.png\n")));
  Reload::freenode(n);

  LoadSpriteSlice(nullptr, node);
  EXPECT_TRUE(log.contains("LoadSpriteSlice null ptr"));
}

}  // namespace

// ---- The slice dump of enginetool ---------------------------------------------------

TEST(SpriteSliceDump, PrintsTheKeysTheReaderSetsInOrder) {
  // The tool runs without a game: an asset sprite (which shows its
  // placeholder) and a walkabout whose record cannot be checked.
  fixtures::TempDir dir{"qnd_sprite_dump"};
  // One root sprite with a child, which makes two lines of output. The quotes in the asset name
  // test that the dump escapes them.
  ASSERT_TRUE(fixtures::write_slice_file(
      dir.at("sprites.slice"),
      fixtures::slice_node(
          {{"type", "Sprite"}, {"vis", -1}, {"sprtype", -1}, {"asset", "pic \"1\".png"},
           {"32bit_asset", -1}, {"fliph", -1}, {"trans", 0}, {"d_type", 3}, {"d_time", 8},
           {"d_tick", 2}, {"dissolving", -1}, {"blend", -1}, {"blend_mode", 1},
           {"opacity", 0.5}},
          {fixtures::slice_node({{"type", "Sprite"}, {"sprtype", 4}, {"pal", 2}})})));
  const CommandRun r = run_enginetool(dir.path(), "slice-dump sprites.slice");
  ASSERT_TRUE(r.started);
  std::vector<std::string> lines;
  // Splits the output at line feeds. A last line without one ends at the end of the text, and
  // setting start to end + 1 then stops the loop.
  for (size_t start = 0, end; start < r.out.size(); start = end + 1) {
    end = r.out.find('\n', start);
    if (end == std::string::npos) end = r.out.size();
    lines.push_back(r.out.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 2u) << r.out;
  // Keys absent from the file, such as rec and scaled, are printed with their defaults. Flags are
  // not printed alike: fliph shows the stored -1, while dissolving and blend show 1.
  EXPECT_NE(lines[0].find(" sprtype=-1 asset=\"pic \\\"1\\\".png\" 32bit_asset=-1 rec=0 pal=-1 "
                          "frameid=0 frame=0 fliph=-1 flipv=0 scaled=0 trans=0 dissolving=1 "
                          "d_back=0 d_auto=0 d_type=3 d_time=8 d_tick=2 blend=1 blend_mode=1 "
                          "opacity=0.5"),
            std::string::npos)
      << lines[0];
  // For a record type the asset is left out, so 32bit_asset follows sprtype directly.
  EXPECT_NE(lines[1].find(" sprtype=4 32bit_asset=0 rec=0 pal=2 "), std::string::npos)
      << lines[1];
}
