// Rectangle, Line and Ellipse slices: the rectangle setter's keep values and
// order of effects, the stored keys as written and read, cloning, and each
// Draw compared pixel by pixel with a picture computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/rectangle_slice.h"
#include "storage/reload.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"
#include "support/null_slice_ops.h"

namespace {

// Colours expected on the page have to differ from this one, since drawn_points takes each pixel
// that differs from 99 as drawn.
constexpr uint8_t kBack = 99;   // what the page shows where nothing is drawn

// Lists the fields that the tests compare, so a failed comparison shows which one is off. A new
// field should be added here too.
std::string describe(const RectangleSliceData& d) {
  return "fg=" + std::to_string(d.fgcol) + " border=" + std::to_string(d.border) +
         " trans=" + std::to_string(d.translucent) + " fuzz=" + std::to_string(d.fuzzfactor) +
         " stat=" + std::to_string(d.fz_stationary) + " zoom=" + std::to_string(d.fz_zoom) +
         " bg=" + std::to_string(d.bgcol) + " style=" + std::to_string(d.style) +
         " useraw=" + std::to_string(d.use_raw_box_border) +
         " raw=" + std::to_string(d.raw_box_border);
}

// The (name, integer value) children of a node, in order.
using Keys = std::vector<std::pair<std::string, int64_t>>;
Keys keys_of(Reload::Node* node) {
  Keys out;
  for (Reload::Node* ch = Reload::FirstChild(node); ch; ch = Reload::NextSibling(ch))
    out.emplace_back(Reload::NodeName(ch), Reload::GetInteger(ch));
  return out;
}
// Puts a space after each pair, the last one included. That is why the texts written out below end
// in a space, as in "col=0 ".
std::string text_of(const Keys& keys) {
  std::string s;
  for (const auto& [k, v] : keys) s += k + "=" + std::to_string(v) + " ";
  return s;
}

// The setter's seven arguments, keep values by default.
struct Change {
  // Keep values differ between arguments because small negative numbers have meanings of their
  // own: style -1 is no style, border -1 the plain line and -2 no border. Designated initializers
  // have to name the fields in this order.
  int32_t style = -2, bgcol = -999, fgcol = -999, border = -3, translucent = -1,
          fuzzfactor = 0, raw = -3;
};
void apply(Slice* sl, const Change& c) {
  ChangeRectangleSlice(sl, c.style, c.bgcol, c.fgcol, c.border, c.translucent, c.fuzzfactor,
                       c.raw);
}

// Makes a 64 x 48 page, tables of colours that are easy to recognise and an empty node for stored
// keys. The tests call the Draw, Load, Save and Clone functions directly, without the layout, and
// TearDown checks that no frame is left over.
class ShapeSlices : public ::testing::Test {
 protected:
  void SetUp() override {
    // These three are globals that SetUp overwrites, so they are saved first and put back at the
    // end of TearDown.
    saved_gen = gen;
    saved_uilook = uilook;
    saved_boxlook = boxlook;
    gen.assign(gen_length, 0);
    // A negative colour code picks an entry of this table: -1 reads entry 0 and gives 200, -3
    // reads entry 2 and gives 202.
    for (int i = 0; i < 60; ++i) uilook[i] = 200 + i;
    // The tens digit of a colour tells its style: style 4 has edge 41 and background 42. The final
    // 0 means no border sprites.
    for (int i = 0; i < 15; ++i) boxlook[i] = BoxStyle{10 * i + 1, 10 * i + 2, 0};
    // The last number is the border set plus one, which leaves 0 free for none. This has to follow
    // the loop, which gives style 2 other values.
    boxlook[2] = BoxStyle{11, 12, 3};   // border sprite set 2
    doc = Reload::CreateDocument();
    node = Reload::createnode(doc, "");
    Reload::setrootnode(doc, node);
    // Taken before the page's frame is made. TearDown compares only after the slices are deleted
    // and the page is freed, so an ellipse image that outlives its slice makes the test fail.
    frames_at_start = live_frame_record_count();
    Frame* f = frame_new(64, 48, 1, true);
    frame_clear(f, kBack);
    page = register_page(f);
    // The page keeps the frame alive from here on.
    frame_unload(&f);
  }
  void TearDown() override {
    for (Slice*& sl : slices) DeleteSlice(&sl);
    free_page(page);
    Reload::FreeDocument(doc);
    EXPECT_EQ(live_frame_record_count(), frames_at_start);
    gen = saved_gen;
    uilook = saved_uilook;
    boxlook = saved_boxlook;
  }

  // Slices made here are deleted by TearDown.
  Slice* keep(Slice* sl) {
    slices.push_back(sl);
    return sl;
  }
  Slice* rect(const RectangleSliceData& d = {}) { return keep(NewRectangleSlice(nullptr, d)); }
  Slice* line(int32_t col = 0) { return keep(NewLineSlice(nullptr, LineSliceData{col})); }
  Slice* ellipse_slice(int32_t border, int32_t fill) {
    // Only the colours are set, so the fields for the cached image keep their defaults.
    EllipseSliceData d;
    d.bordercol = border;
    d.fillcol = fill;
    return keep(NewEllipseSlice(nullptr, d));
  }
  // The cast is not checked, so sl has to be a rectangle. It also gives the tests a way to set
  // fields that have no setter.
  static RectangleSliceData& rdat(Slice* sl) {
    return *static_cast<RectangleSliceData*>(sl->SliceData);
  }
  static EllipseSliceData& edat(Slice* sl) { return *static_cast<EllipseSliceData*>(sl->SliceData); }
  // Writes the screen position directly because no layout runs in these tests. X and Y stay as
  // they are, and the Draw functions have to go by these values.
  static void place(Slice* sl, int x, int y, int w, int h) {
    sl->ScreenX = x;
    sl->ScreenY = y;
    sl->Width = w;
    sl->Height = h;
  }

  Frame* pageframe() const { return vpage_frame(page); }
  uint8_t at(int x, int y) const { return pageframe()->image[y * pageframe()->pitch + x]; }
  // Copies the bytes, so a picture taken before clear_page can be compared with a later one.
  std::vector<uint8_t> pixels() const {
    Frame* f = pageframe();
    return std::vector<uint8_t>(f->image, f->image + f->pitch * f->h);
  }
  void clear_page() { frame_clear(pageframe(), kBack); }
  // The pixels that are not background.
  std::set<std::pair<int, int>> drawn_points() const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < pageframe()->h; ++y)
      for (int x = 0; x < pageframe()->w; ++x)
        if (at(x, y) != kBack) s.insert({x, y});
    return s;
  }

  std::vector<int32_t> saved_gen;
  UIColors saved_uilook;
  BoxStyles saved_boxlook;
  Reload::Doc* doc = nullptr;
  Reload::Node* node = nullptr;
  int32_t page = -1;
  int64_t frames_at_start = 0;
  std::vector<Slice*> slices;
  LogCapture log;
};

// ---- The rectangle setter ------------------------------------------------------------

TEST_F(ShapeSlices, ChangeRectangleKeepValuesAndOrder) {
  // Starts from the defaults and lets f change what matters, so each expected result names only
  // the fields that differ.
  auto with = [](std::function<void(RectangleSliceData&)> f) {
    RectangleSliceData d;
    f(d);
    return d;
  };
  struct Case {
    const char* what;
    // The calls run in order on one slice, because the result depends on what earlier calls left
    // behind. After style 2 and then bgcol 5, the edge 11 and border 2 from the style remain, but
    // the style itself is gone.
    std::vector<Change> calls;
    RectangleSliceData want;
  } cases[] = {
      {"a style takes its colours and border", {{.style = 2}},
       with([](auto& d) { d.style = 2, d.fgcol = 11, d.bgcol = 12, d.border = 2; })},
      {"a fill after a style keeps the rest of the style", {{.style = 2}, {.bgcol = 5}},
       with([](auto& d) { d.fgcol = 11, d.bgcol = 5, d.border = 2; })},
      {"an edge colour ends the style too", {{.style = 2}, {.fgcol = -3}},
       with([](auto& d) { d.fgcol = -3, d.bgcol = 12, d.border = 2; })},
      {"style -1 keeps the style's colours", {{.style = 2}, {.style = -1}},
       with([](auto& d) { d.fgcol = 11, d.bgcol = 12, d.border = 2; })},
      {"all keep values change nothing", {{.style = 2}, {}},
       with([](auto& d) { d.style = 2, d.fgcol = 11, d.bgcol = 12, d.border = 2; })},
      {"a raw border", {{.raw = 4}},
       with([](auto& d) { d.use_raw_box_border = true, d.raw_box_border = 4; })},
      {"a border beside a raw border wins", {{.border = 1, .raw = 4}},
       with([](auto& d) { d.border = 1, d.raw_box_border = 4; })},
      {"a style clears the raw border", {{.raw = 4}, {.style = 2}},
       with([](auto& d) {
         // The raw number 4 stays stored, but its use flag goes back to false. The style's border
         // is the one in force.
         d.style = 2, d.fgcol = 11, d.bgcol = 12, d.border = 2, d.raw_box_border = 4;
       })},
      {"raw -2 is a border of -2 and the border argument is ignored", {{.border = 3, .raw = -2}},
       with([](auto& d) { d.border = -2; })},
      {"raw -1 drops a raw border for the line", {{.raw = 4}, {.raw = -1}},
       with([](auto& d) { d.border = -1, d.raw_box_border = 4; })},
      {"a border ends the style", {{.style = 2}, {.border = -2}},
       with([](auto& d) { d.fgcol = 11, d.bgcol = 12, d.border = -2; })},
      {"mode and fuzz factor", {{.translucent = 2, .fuzzfactor = 30}},
       with([](auto& d) { d.translucent = 2, d.fuzzfactor = 30; })},
      {"mode -1 and fuzz factors up to 0 keep",
       {{.translucent = 3, .fuzzfactor = 30}, {.translucent = -1, .fuzzfactor = -5}},
       with([](auto& d) { d.translucent = 3, d.fuzzfactor = 30; })},
      {"mode 0 is stored", {{.translucent = 3}, {.translucent = 0}},
       with([](auto& d) { d.translucent = 0; })},
  };
  for (const Case& c : cases) {
    Slice* sl = rect();
    // An empty Change passes only keep values, so it has to leave the slice as it is.
    for (const Change& ch : c.calls) apply(sl, ch);
    EXPECT_EQ(rdat(sl), c.want) << c.what << "\n got  " << describe(rdat(sl)) << "\n want "
                                << describe(c.want);
  }
  // The styles used above are in the table or are -1 or -2, and neither of those two may be taken
  // for a bad table index.
  EXPECT_EQ(log.count("bad rect style"), 0);
}

TEST_F(ShapeSlices, BadStyleAndWrongSlices) {
  Slice* sl = rect();
  apply(sl, {.bgcol = 7});
  // The box styles end at 14. The failed change keeps the colours and border from before,
  // including the fill of 7 set just above.
  apply(sl, {.style = 15});
  EXPECT_TRUE(log.contains("bad rect style 15"));
  EXPECT_EQ(rdat(sl).bgcol, 7);
  EXPECT_EQ(rdat(sl).fgcol, 0);
  EXPECT_EQ(rdat(sl).border, -1);

  Slice* ln = line(4);
  Slice* el = ellipse_slice(1, 2);
  apply(ln, {.bgcol = 5});
  // A wrong type is logged and the slice's data is left alone, as the checks of col 4 and bgcol 7
  // below show.
  ChangeEllipseSlice(sl, 3, 3);
  EXPECT_TRUE(log.contains("as a Rectangle"));
  EXPECT_TRUE(log.contains("as a Ellipse"));
  EXPECT_EQ(static_cast<LineSliceData*>(ln->SliceData)->col, 4);
  EXPECT_EQ(rdat(sl).bgcol, 7);

  ChangeRectangleSlice(nullptr, 1);
  ChangeEllipseSlice(nullptr, 1, 1);
  EXPECT_TRUE(log.contains("ChangeRectangleSlice null ptr"));
  EXPECT_TRUE(log.contains("ChangeEllipseSlice null ptr"));

  // -999 keeps a colour, while other negative numbers are colour codes: -4 in the next call is
  // stored as given.
  ChangeEllipseSlice(el, -999, 9);
  EXPECT_EQ(edat(el).bordercol, 1);
  EXPECT_EQ(edat(el).fillcol, 9);
  ChangeEllipseSlice(el, -4, -999);
  EXPECT_EQ(edat(el).bordercol, -4);
  EXPECT_EQ(edat(el).fillcol, 9);
}

// ---- Stored keys -------------------------------------------------------------------------

TEST_F(ShapeSlices, RectangleWritesOnlyWhatDiffers) {
  struct Case {
    const char* what;
    std::vector<Change> calls;
    Keys want;
  } cases[] = {
      {"defaults", {}, {{"border", -1}}},
      {"a style alone", {{.style = 3}}, {{"style", 3}}},
      {"a style with a mode", {{.style = 3, .translucent = 3}}, {{"style", 3}, {"trans", 3}}},
      {"a style then a fill", {{.style = 2}, {.bgcol = 5}},
       {{"fg", 11}, {"bg", 5}, {"border", 2}}},
      {"a raw border replaces border", {{.bgcol = -2, .raw = 4}},
       {{"bg", -2}, {"raw_box_border", 4}}},
      {"a raw border 0", {{.raw = 0}}, {{"raw_box_border", 0}}},
      {"every setting",
       {{.bgcol = 2, .fgcol = 1, .border = -2, .translucent = 1, .fuzzfactor = 30}},
       {{"fg", 1}, {"bg", 2}, {"border", -2}, {"trans", 1}, {"fuzzfactor", 30}}},
  };
  for (const Case& c : cases) {
    Slice* sl = rect();
    for (const Change& ch : c.calls) apply(sl, ch);
    // One node serves all cases, so the keys of the last save have to go first.
    Reload::freechildren(node);
    SaveRectangleSlice(sl, node);
    // Compared as text, which checks the order of the keys as well as their values.
    EXPECT_EQ(text_of(keys_of(node)), text_of(c.want)) << c.what;
  }
  // The two settings without a setter.
  Slice* sl = rect();
  rdat(sl).fz_stationary = true;
  rdat(sl).fz_zoom = 3;
  Reload::freechildren(node);
  SaveRectangleSlice(sl, node);
  // A flag that is set is stored as -1.
  EXPECT_EQ(text_of(keys_of(node)), text_of({{"border", -1}, {"fz_stationary", -1}, {"fz_zoom", 3}}));
}

TEST_F(ShapeSlices, RectangleReadsWithDefaults) {
  // Absent keys give the defaults, whatever the slice held before.
  Slice* sl = rect();
  // No field holds its default here except the style, so a value the loader forgets to reset
  // shows. The node has no keys at this point.
  rdat(sl) = RectangleSliceData{1, 2, 3, 4, true, 5, 6, -1, true, 7};
  LoadRectangleSlice(sl, node);
  RectangleSliceData want;
  want.raw_box_border = 7;   // not in use; no key stored it
  EXPECT_EQ(rdat(sl), want) << describe(rdat(sl));

  // A style takes the box style as it is when read, over any stored colours.
  Reload::SetChildInteger(node, "style", 2);
  Reload::SetChildInteger(node, "fg", 40);
  Reload::SetChildInteger(node, "raw_box_border", 5);
  LoadRectangleSlice(sl, node);
  EXPECT_EQ(rdat(sl).style, 2);
  EXPECT_EQ(rdat(sl).fgcol, 11);
  EXPECT_EQ(rdat(sl).bgcol, 12);
  EXPECT_EQ(rdat(sl).border, 2);
  EXPECT_FALSE(rdat(sl).use_raw_box_border);

  // A style past the table keeps what was read and is logged.
  Reload::SetChildInteger(node, "style", 20);
  LoadRectangleSlice(sl, node);
  EXPECT_TRUE(log.contains("bad rect style 20"));
  EXPECT_EQ(rdat(sl).fgcol, 40);
  EXPECT_TRUE(rdat(sl).use_raw_box_border);
  EXPECT_EQ(rdat(sl).raw_box_border, 5);

  // Only raw borders from 0 up select one.
  Reload::freechildren(node);
  // -2 is below the range of border sets, so the key is there but doesn't switch the raw border
  // on.
  Reload::SetChildInteger(node, "raw_box_border", -2);
  LoadRectangleSlice(sl, node);
  EXPECT_FALSE(rdat(sl).use_raw_box_border);

  // Everything written reads back the same.
  Slice* full = rect();
  // No style is set, since saving one would leave out the colours and border that this round trip
  // is meant to check.
  apply(full, {.bgcol = -5, .fgcol = 250, .translucent = 1, .fuzzfactor = 75, .raw = 3});
  rdat(full).fz_stationary = true;
  rdat(full).fz_zoom = 4;
  Reload::freechildren(node);
  SaveRectangleSlice(full, node);
  Slice* back = rect();
  LoadRectangleSlice(back, node);
  EXPECT_EQ(rdat(back), rdat(full)) << describe(rdat(back));
}

TEST_F(ShapeSlices, LineAndEllipseKeys) {
  Slice* ln = line(0);
  SaveLineSlice(ln, node);
  EXPECT_EQ(text_of(keys_of(node)), "col=0 ");   // always, even 0
  Reload::freechildren(node);
  Slice* el = ellipse_slice(0, 0);
  SaveEllipseSlice(el, node);
  EXPECT_EQ(text_of(keys_of(node)), "bordercol=0 fillcol=0 ");

  Reload::freechildren(node);
  Reload::SetChildInteger(node, "col", -7);
  Reload::SetChildInteger(node, "fillcol", 33);
  // Both types read from the same node. Each takes its own keys and is not disturbed by those of
  // the other.
  LoadLineSlice(ln, node);
  LoadEllipseSlice(el, node);
  EXPECT_EQ(static_cast<LineSliceData*>(ln->SliceData)->col, -7);
  EXPECT_EQ(edat(el).bordercol, 0);   // absent
  EXPECT_EQ(edat(el).fillcol, 33);
}

TEST_F(ShapeSlices, OperationsReportNullArguments) {
  Slice* r = rect();
  Slice* l = line();
  Slice* e = ellipse_slice(1, 1);
  // Each function comes with a slice of its own type, so a type mismatch plays no part in what
  // gets reported.
  expect_null_node_ops_reported(
      {
          {"LoadRectangleSlice", LoadRectangleSlice, r}, {"SaveRectangleSlice", SaveRectangleSlice, r},
          {"LoadLineSlice", LoadLineSlice, l},           {"SaveLineSlice", SaveLineSlice, l},
          {"LoadEllipseSlice", LoadEllipseSlice, e},     {"SaveEllipseSlice", SaveEllipseSlice, e},
      },
      node, log);
  expect_null_clone_ops_reported({{"CloneRectangleSlice", CloneRectangleSlice, r},
                                  {"CloneLineSlice", CloneLineSlice, l},
                                  {"CloneEllipseSlice", CloneEllipseSlice, e}},
                                 log);
}

// ---- Cloning -----------------------------------------------------------------------------

TEST_F(ShapeSlices, ClonesCopySettingsButNotTheEllipseCache) {
  // No field holds its default, so one left out of the copy would show in the comparison.
  Slice* r = rect(RectangleSliceData{1, 2, 3, 4, true, 5, 6, 7, true, 8});
  Slice* rc = rect();
  CloneRectangleSlice(r, rc);
  EXPECT_EQ(rdat(rc), rdat(r)) << describe(rdat(rc));

  Slice* l = line(-9);
  Slice* lc = line();
  CloneLineSlice(l, lc);
  EXPECT_EQ(static_cast<LineSliceData*>(lc->SliceData)->col, -9);

  Slice* e = ellipse_slice(5, 6);
  place(e, 2, 2, 12, 8);
  // The first draw creates the cached image. Without it the clone check below would pass with
  // nothing to copy.
  DrawEllipseSlice(e, page);
  ASSERT_NE(edat(e).frame, nullptr);
  Slice* ec = ellipse_slice(0, 0);
  CloneEllipseSlice(e, ec);
  EXPECT_EQ(edat(ec).bordercol, 5);
  EXPECT_EQ(edat(ec).fillcol, 6);
  // An image pointer taken over by the copy would leave two slices holding one image, each
  // deleting it. The width of 0 goes with having no image yet.
  EXPECT_EQ(edat(ec).frame, nullptr);
  EXPECT_EQ(edat(ec).last_draw_width, 0);

  // The copy makes its own image and draws the same ellipse.
  const std::vector<uint8_t> by_source = pixels();
  clear_page();
  // CloneEllipseSlice is given no page position to copy here, so the copy is put at the same place
  // by hand before the pictures are compared.
  place(ec, 2, 2, 12, 8);
  DrawEllipseSlice(ec, page);
  EXPECT_NE(edat(ec).frame, nullptr);
  EXPECT_NE(edat(ec).frame, edat(e).frame);
  EXPECT_EQ(pixels(), by_source);

  // The constructor never takes a cache from its template either.
  EllipseSliceData with_cache = edat(e);
  Slice* made = keep(NewEllipseSlice(nullptr, with_cache));
  EXPECT_EQ(edat(made).frame, nullptr);
  EXPECT_EQ(edat(made).fillcol, 6);
}

// ---- Drawing -------------------------------------------------------------------------------

TEST_F(ShapeSlices, RectangleFillAndLine) {
  // A 20 x 10 box at (5, 4): the fill, then the one-pixel edge over it.
  struct Case {
    const char* what;
    Change change;
    int fill;   // expected fill colour, -1 none
    int edge;   // expected edge colour, -1 none
  } cases[] = {
      {"opaque", {.bgcol = 8, .fgcol = 7}, 8, 7},
      {"UI colours", {.bgcol = -1, .fgcol = -3}, 200, 202},
      {"hollow", {.bgcol = 8, .fgcol = 7, .translucent = 2}, -1, 7},
      {"no border", {.bgcol = 8, .fgcol = 7, .border = -2}, 8, -1},
      {"an unknown mode fills nothing", {.bgcol = 8, .fgcol = 7, .translucent = 9}, -1, 7},
      {"a style without border sprites", {.style = 4}, 42, 41},
  };
  for (const Case& c : cases) {
    clear_page();
    Slice* sl = rect();
    apply(sl, c.change);
    place(sl, 5, 4, 20, 10);
    DrawRectangleSlice(sl, page);
    std::string wrong;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        // The right and bottom ends are exclusive: the box takes columns 5 to 24 and rows 4 to 13,
        // so the edge lies on 24 and 13.
        const bool inside = x >= 5 && x < 25 && y >= 4 && y < 14;
        const bool on_edge = inside && (x == 5 || x == 24 || y == 4 || y == 13);
        int want = kBack;
        // Worked out in drawing order, the edge after the fill, so the edge colour wins where both
        // apply.
        if (inside && c.fill >= 0) want = c.fill;
        if (on_edge && c.edge >= 0) want = c.edge;
        // The text stops growing near 200 characters, which keeps a wholly wrong picture readable.
        if (at(x, y) != want && wrong.size() < 200)
          wrong += "(" + std::to_string(x) + "," + std::to_string(y) + ")=" +
                   std::to_string(at(x, y)) + " ";
      }
    EXPECT_EQ(wrong, "") << c.what;
  }
}

TEST_F(ShapeSlices, RectangleFuzzyFillTakesItsSettings) {
  Slice* sl = rect();
  // Border -2 leaves out the edge line, so the page holds the fuzzy fill alone and can be compared
  // with one direct call.
  apply(sl, {.bgcol = 8, .fgcol = 7, .border = -2, .translucent = 1, .fuzzfactor = 25});
  rdat(sl).fz_zoom = 2;
  place(sl, 3, 3, 30, 20);
  DrawRectangleSlice(sl, page);
  const std::vector<uint8_t> drawn = pixels();
  clear_page();
  // Takes the same rectangle, colour, factor 25, stationary flag and zoom 2 as the slice. The
  // comparison relies on equal arguments giving the same pattern.
  fuzzyrect(pageframe(), 3, 3, 30, 20, 8, 25, false, 2);
  EXPECT_EQ(drawn, pixels());
  // Without this, two empty pages would count as a match.
  EXPECT_NE(std::count(drawn.begin(), drawn.end(), uint8_t{8}), 0);
}

TEST_F(ShapeSlices, RectangleBorderSprites) {
  // Border sets 0 and 2 (2 is box style 2's), every piece of set 0 filled
  // with colour 30 + piece, of set 2 with 50 + piece.
  gen[83] = 2;
  // Each index maps to itself, so the colours in the sprites reach the page unchanged. The palette
  // gets number 0, the one the sets name as their default.
  std::vector<int32_t> identity(256);
  std::iota(identity.begin(), identity.end(), 0);
  palette16_cache.push_back(palette16_new_from_indices(identity));
  palette16_cache.back()->palnum = 0;
  sprite_cache_init();
  for (int number : {0, 2}) {
    Frame* set = frame_new(16, 16, 16, true);
    // Set 0 gets colours 30 to 45 and set 2 gets 50 to 65. One pixel therefore tells both the set
    // and the piece.
    for (int n = 0; n < 16; ++n) frame_clear(&set[n], 10 * number + 30 + n);
    set->defpal = 0;
    sprite_cache_insert(sprite_cache_key(sprTypeBoxBorder, number), set);
    // Only the local reference goes. The cache holds the set for the draws below.
    frame_unload(&set);
  }

  struct Case {
    const char* what;
    Change change;
    int first_piece;   // colour of piece 0; -1 no pieces
  } cases[] = {
      {"style 2", {.style = 2}, 50},
      {"border 2", {.border = 2}, 50},
      {"raw border 2", {.raw = 2}, 50},
      {"raw border 2, hollow", {.translucent = 2, .raw = 2}, 50},
      {"raw border 0", {.raw = 0}, 30},
      {"a style past the table gives set 0", {.border = 15}, 30},
      {"a style without border sprites", {.border = 3}, -1},
  };
  for (const Case& c : cases) {
    clear_page();
    Slice* sl = rect();
    apply(sl, c.change);
    place(sl, 20, 16, 24, 16);
    DrawRectangleSlice(sl, page);
    // The corner pieces straddle the corners of the box.
    EXPECT_EQ(at(12, 8), c.first_piece >= 0 ? c.first_piece : kBack) << c.what;
    // (43, 31) is the last pixel of the 24 x 16 box at (20, 16), where piece 15 lies: 65 for set 2
    // and 45 for set 0. Piece 0 starts 8 pixels up and left of the box, at (12, 8). Without pieces
    // the corner shows the edge line's colour.
    EXPECT_EQ(at(43, 31), c.first_piece >= 0 ? c.first_piece + 15 : rdat(sl).fgcol) << c.what;
  }
  EXPECT_TRUE(log.contains("bad box border 15"));
  for (Slice*& sl : slices) DeleteSlice(&sl);
  // The cached sets are live frames too, so they have to go before TearDown compares the frame
  // count.
  sprite_empty_cache();
  palette16_empty_cache();
}

TEST_F(ShapeSlices, LineEnds) {
  struct Case {
    int w, h;
    std::set<std::pair<int, int>> points;
  } cases[] = {
      {0, 0, {{10, 10}}},   // a single point
      {4, 0, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}},
      {0, -3, {{10, 7}, {10, 8}, {10, 9}, {10, 10}}},
      {-3, -3, {{7, 7}, {8, 8}, {9, 9}, {10, 10}}},
      {3, -3, {{10, 10}, {11, 9}, {12, 8}, {13, 7}}},
  };
  for (const Case& c : cases) {
    clear_page();
    Slice* sl = line(-2);
    place(sl, 10, 10, c.w, c.h);
    DrawLineSlice(sl, page);
    EXPECT_EQ(drawn_points(), c.points) << c.w << "*" << c.h;
    // The start point belongs to each of these lines, and code -2 reads UI colour entry 1, which
    // holds 201.
    EXPECT_EQ(at(10, 10), 201);
  }
}

TEST_F(ShapeSlices, EllipseFillsItsRectangle) {
  Slice* sl = ellipse_slice(7, 0);
  place(sl, 30, 20, 20, 10);
  DrawEllipseSlice(sl, page);
  const auto points = drawn_points();
  ASSERT_FALSE(points.empty());
  // The bounds start outside the 64 x 48 page on the wrong side, so the first point replaces them
  // all.
  int minx = 99, maxx = -1, miny = 99, maxy = -1;
  for (auto [x, y] : points) {
    minx = std::min(minx, x), maxx = std::max(maxx, x);
    miny = std::min(miny, y), maxy = std::max(maxy, y);
  }
  EXPECT_EQ(minx, 30);
  EXPECT_EQ(maxx, 49);
  EXPECT_EQ(miny, 20);
  EXPECT_EQ(maxy, 29);
  // The same as the ellipse drawn straight onto the page, centre and
  // semi-axes taken from the pixel rectangle.
  const std::vector<uint8_t> by_slice = pixels();
  clear_page();
  // The centre is the start plus half of size - 1: 30 + 19/2 = 39.5 and 20 + 9/2 = 24.5. The
  // semi-axes are the same halves, 9.5 and 4.5. Fill colour 0 in the slice means hollow, which
  // this call writes as -1.
  ellipse(pageframe(), 30 + 9.5, 20 + 4.5, 9.5, 7, -1, 4.5, 0);
  EXPECT_EQ(pixels(), by_slice);
  // Hollow: the centre shows the page. A fill colour fills it.
  EXPECT_EQ(by_slice[25 * 64 + 40], kBack);
  ChangeEllipseSlice(sl, -999, 5);
  clear_page();
  DrawEllipseSlice(sl, page);
  // (40, 25) is next to the centre and shows the fill, while (30, 25) on the left edge keeps the
  // border colour.
  EXPECT_EQ(at(40, 25), 5);
  EXPECT_EQ(at(30, 25), 7);

  // A negative width draws the same ellipse to the left of ScreenX.
  const std::vector<uint8_t> filled = pixels();
  Slice* back = ellipse_slice(7, 5);
  // From x 50 with width -20 the ellipse takes columns 30 to 49, the same as the first one. The
  // second placement turns the height round too, from y 30 back to rows 20 to 29.
  place(back, 50, 20, -20, 10);
  clear_page();
  DrawEllipseSlice(back, page);
  EXPECT_EQ(pixels(), filled);
  place(back, 50, 30, -20, -10);
  clear_page();
  DrawEllipseSlice(back, page);
  EXPECT_EQ(pixels(), filled);
}

TEST_F(ShapeSlices, EllipseCacheFollowsSizeAndColourCodes) {
  Slice* sl = ellipse_slice(-1, -2);   // UI colours 0 and 1
  place(sl, 4, 4, 16, 12);
  DrawEllipseSlice(sl, page);
  Frame* first = edat(sl).frame;
  ASSERT_NE(first, nullptr);
  // The rectangle covers x 4 to 19 and y 4 to 15, so (4, 10) is on the left edge and (12, 10) near
  // the centre.
  EXPECT_EQ(at(4, 10), 200);
  EXPECT_EQ(at(12, 10), 201);

  // The same codes keep the image, and with it the colours it was made in.
  uilook[0] = 150;
  DrawEllipseSlice(sl, page);
  EXPECT_EQ(edat(sl).frame, first);
  EXPECT_EQ(at(4, 10), 200);

  // A new code or a new size makes the image again.
  ChangeEllipseSlice(sl, -3, -999);
  DrawEllipseSlice(sl, page);
  // Checked through the colour and not the pointer, since a new image may get the address of the
  // old one.
  EXPECT_EQ(at(4, 10), 202);
  EXPECT_EQ(edat(sl).last_draw_bordercol, -3);
  sl->Width = 18;
  DrawEllipseSlice(sl, page);
  EXPECT_EQ(edat(sl).last_draw_width, 18);

  // A zero size draws nothing and keeps the image for later.
  clear_page();
  // The zero width is not recorded either: last_draw_width stays 18, matching the image that is
  // kept.
  sl->Width = 0;
  DrawEllipseSlice(sl, page);
  EXPECT_TRUE(drawn_points().empty());
  EXPECT_NE(edat(sl).frame, nullptr);
  EXPECT_EQ(edat(sl).last_draw_width, 18);
}

}  // namespace
