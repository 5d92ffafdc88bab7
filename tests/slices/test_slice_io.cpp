// Slice trees read from and written to tree-document nodes and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/typedarray.h"
#include "core/typetable.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "fixtures/slice_files.h"
#include "gfx/animation.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_handles.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/slice_io.h"
#include "storage/reload.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"
#include "support/test_files.h"

namespace {

using fixtures::DocNode;
using fixtures::slice_node;

// Gives an empty result both for a missing vector and for one of length 0, so a test that must
// tell the two apart also checks sl->Extra itself.
std::vector<int32_t> extra_of(Slice* sl) {
  std::vector<int32_t> out;
  if (!sl->Extra) return out;
  const int32_t* p = static_cast<const int32_t*>(sl->Extra);
  out.assign(p, p + array_length(sl->Extra));
  return out;
}

// Frees the vector in place before making the new one, so it can be called on a slice that already
// has extras. An empty list still makes a vector, of length 0, which the writer treats differently
// from having none.
void set_extra(Slice* sl, const std::vector<int32_t>& values) {
  array_free(&sl->Extra);
  array_new(&sl->Extra, static_cast<int>(values.size()), 0, &type_table_integer);
  for (size_t i = 0; i < values.size(); i++) static_cast<int32_t*>(sl->Extra)[i] = values[i];
}

// The subtree below node as lines "name=value", two blanks per depth, so
// that a mismatch shows exactly which node differs.
void outline_into(Reload::Node* node, int depth, std::vector<std::string>& out) {
  // Children are taken in document order, so comparing two outlines checks the order of the keys
  // as well as their values.
  for (Reload::Node* c = Reload::FirstChild(node); c; c = Reload::NextSibling(c)) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += Reload::NodeName(c);
    switch (Reload::GetNodeType(c)) {
      case Reload::rltInt:
        line += "=" + std::to_string(Reload::GetInteger(c));
        break;
      case Reload::rltFloat:
        // std::to_string prints six decimals, so two floats that differ only beyond the sixth look
        // equal here.
        line += "=" + std::to_string(Reload::GetFloat(c));
        break;
      case Reload::rltString:
        line += "=\"" + Reload::GetString(c) + "\"";
        break;
      // A node of another type adds its name alone, which is how grouping nodes such as "children"
      // appear.
      default:
        break;
    }
    out.push_back(line);
    // The parent's line is already in the list, so each subtree follows directly below its own
    // node.
    outline_into(c, depth + 1, out);
  }
}
// The name of the node passed in is left out. That is why a node named "saved" can be compared
// with one built by a fixture under another name.
std::vector<std::string> outline(Reload::Node* node) {
  std::vector<std::string> out;
  outline_into(node, 0, out);
  return out;
}

// Shared base for the tests below: a scratch document, the slices to be freed, and helpers that
// turn loading and saving into comparable outlines. Expected text goes through the same outline
// code as the saved text, so a difference can only come from the nodes.
class SliceIoTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The reference matters because DeleteSlice takes the address of the pointer and nulls it.
    // Slices go before the table reset below, since deleting a slice that has a handle also frees
    // its table entry.
    for (Slice*& sl : slices) DeleteSlice(&sl);
    Reload::FreeDocument(doc);
    reset_plotslices_for_tests();
  }

  // Only for top slices that the test does not delete itself. Deleting a slice also deletes its
  // children, and the list holds its own copy of the pointer, so a tracked child or a slice
  // deleted by hand would be deleted a second time in TearDown.
  Slice* track(Slice* sl) {
    slices.push_back(sl);
    return sl;
  }
  // The node built from desc, under the test document's root.
  Reload::Node* node_of(const DocNode& desc) { return fixtures::build_node(root, desc); }
  // A fresh Container with desc read into it; ok holds the result.
  Slice* load(const DocNode& desc, bool handles = false) {
    // Tracked before reading, so the slice is freed at the end even when the load fails.
    Slice* sl = track(NewSlice(nullptr));
    ok = sliceloadfromnode(sl, node_of(desc), handles);
    return sl;
  }
  // What SliceSaveToNode writes for sl, as an outline.
  std::vector<std::string> saved(Slice* sl, bool handles = false) {
    // Each call appends a new node, so saving several times in one test never writes into an
    // earlier result.
    Reload::Node* node = Reload::appendchildnode(root, "saved");
    SliceSaveToNode(sl, node, handles);
    return outline(node);
  }
  std::vector<std::string> expected(const DocNode& desc) { return outline(node_of(desc)); }

  // Must stay declared above root: members are initialised in declaration order and root is taken
  // from doc.
  Reload::Doc* doc = fixtures::new_document("test");
  Reload::Node* root = Reload::DocumentRoot(doc);
  std::vector<Slice*> slices;
  // Set by load() only. Tests that call sliceloadfromnode directly check its return value
  // themselves, unless they assign it here.
  bool ok = false;
};

// Reads each generic key into its field, then saves and compares the outline, so a key that is
// read but not written, or written out of place, fails as well.
TEST_F(SliceIoTest, EveryGenericKeyIsReadAndWrittenBackTheSame) {
  const DocNode file = fixtures::slice_with_every_generic_key();
  Slice* sl = load(file);
  EXPECT_TRUE(ok);
  EXPECT_EQ(sl->SliceType, slContainer);
  EXPECT_EQ(sl->Template, 1);
  EXPECT_EQ(sl->Lookup, 12);
  EXPECT_EQ(sl->X, 3);
  EXPECT_EQ(sl->Y, -4);
  EXPECT_EQ(sl->Width, 30);
  EXPECT_EQ(sl->Height, 20);
  EXPECT_EQ(sl->Visible, 1);
  EXPECT_EQ(sl->EditorHideChildren, 1);
  EXPECT_EQ(sl->Paused, 1);
  EXPECT_EQ(sl->Clip, 1);
  EXPECT_EQ(sl->Velocity, (XYPair{2, -1}));
  EXPECT_EQ(sl->VelTicks, (XYPair{5, 6}));
  EXPECT_EQ(sl->Targ, (XYPair{40, 50}));
  EXPECT_EQ(sl->TargTicks, 7);
  EXPECT_EQ(sl->AlignHoriz, 2);
  EXPECT_EQ(sl->AlignVert, 1);
  EXPECT_EQ(sl->AnchorHoriz, 1);
  EXPECT_EQ(sl->AnchorVert, 2);
  EXPECT_EQ(sl->ClampHoriz, 0);
  EXPECT_EQ(sl->ClampVert, 3);
  EXPECT_EQ(sl->ClampToScreen, 1);
  EXPECT_EQ(sl->PaddingTop, 1);
  EXPECT_EQ(sl->PaddingLeft, 2);
  EXPECT_EQ(sl->PaddingRight, 3);
  EXPECT_EQ(sl->PaddingBottom, 4);
  EXPECT_EQ(sl->CoverChildren, 3);
  EXPECT_EQ(sl->Fill, 1);
  EXPECT_EQ(sl->FillMode, 2);
  EXPECT_EQ(sl->Sort, 9);
  EXPECT_EQ(sl->AutoSort, 4);
  EXPECT_EQ(extra_of(sl), (std::vector<int32_t>{1, 2, 2, 2}));
  // The fixture lists the keys in the writer's order.
  EXPECT_EQ(saved(sl), expected(file));
}

TEST_F(SliceIoTest, ANodeWithoutKeysIsAnInvisibleContainerAndFails) {
  LogCapture log;
  // Starts from a rectangle with extras, visibility and a position, all different from what is
  // expected below. The checks therefore prove that loading resets old state instead of merely
  // leaving defaults alone.
  Slice* sl = track(NewSliceByType(slRectangle));
  set_extra(sl, {4, 5, 6});
  sl->Visible = 1;
  sl->X = 8;
  ok = sliceloadfromnode(sl, node_of(slice_node({})), false);
  EXPECT_FALSE(ok);
  EXPECT_EQ(sl->SliceType, slContainer);
  EXPECT_EQ(sl->SliceData, nullptr);
  EXPECT_EQ(sl->Visible, 0);
  EXPECT_EQ(sl->X, 0);
  EXPECT_EQ(sl->Width, 0);
  EXPECT_EQ(sl->Height, 0);
  // A missing clamp key means 1, not 0. The writer relies on this when it leaves out clamps equal
  // to 1.
  EXPECT_EQ(sl->ClampHoriz, 1);
  EXPECT_EQ(sl->ClampVert, 1);
  EXPECT_EQ(sl->Extra, nullptr);
  // Two messages are expected: this one from the name lookup, the next from the loader that got no
  // type back.
  EXPECT_TRUE(log.contains("Unrecognized slice name \"\"")) << log.text();
  EXPECT_TRUE(log.contains("Could not load slice: unknown type "));
}

TEST_F(SliceIoTest, TypeNames) {
  // "Special" and "Root" share type 1, so a type number alone does not tell which name a file
  // used.
  const std::vector<std::pair<std::string, int>> names = {
      {"Special", 1}, {"Root", 1},   {"Container", 2}, {"Rectangle", 3}, {"Sprite", 4},
      {"Text", 5},    {"Map", 6},    {"Grid", 7},      {"Ellipse", 8},   {"Scroll", 9},
      {"Select", 10}, {"Panel", 11}, {"Layout", 12},   {"Line", 13},
  };
  for (const auto& [name, type] : names) EXPECT_EQ(SliceTypeByName(name), type) << name;
  // The lookup is exact: no case folding, no prefixes ("Rect") and no trimming (" Line"). The
  // capture sits inside the loop so that each name has to log its own message.
  for (const char* bad : {"container", "Unknown", "Rect", " Line", ""}) {
    LogCapture log;
    EXPECT_EQ(SliceTypeByName(bad), -1) << bad;
    EXPECT_TRUE(log.contains(std::string("Unrecognized slice name \"") + bad + "\"")) << bad;
  }
  Slice* special = load(slice_node({{"type", "Root"}}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(special->SliceType, slSpecial);
}

// A slice that cannot be recognised is still kept as a container, so its position, size and
// children survive while the result reports the failure.
TEST_F(SliceIoTest, UnknownTypeOrClassLoadsAContainerWithItsKeysAndChildren) {
  struct Case {
    const char* what;
    std::vector<DocNode> keys;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"lower-case type", {{"type", "container"}}, "Could not load slice: unknown type container"},
      {"made-up type", {{"type", "Widget"}}, "Could not load slice: unknown type Widget"},
      {"any class",
       {{"type", "Rectangle"}, {"class", "Gauge"}},
       "Could not load slice: unknown class Gauge"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::vector<DocNode> keys = c.keys;
    // Added after the type or class that fails, to show that reading goes on past it.
    keys.insert(keys.end(), {{"x", 5}, {"w", 7}, {"vis", -1}});
    Slice* sl = load(slice_node(keys, {slice_node({{"type", "Container"}, {"lookup", 3}})}));
    EXPECT_FALSE(ok) << c.what;
    EXPECT_TRUE(log.contains(c.message)) << c.what << "\n" << log.text();
    // This holds for the class case too: "Rectangle" is a known type, yet the unknown class turns
    // the slice into a container without rectangle data.
    EXPECT_EQ(sl->SliceType, slContainer) << c.what;
    EXPECT_EQ(sl->SliceData, nullptr) << c.what;
    EXPECT_EQ(sl->X, 5) << c.what;
    EXPECT_EQ(sl->Width, 7) << c.what;
    // An ASSERT, since the next check goes through FirstChild.
    ASSERT_EQ(sl->NumChildren, 1) << c.what;
    EXPECT_EQ(sl->FirstChild->Lookup, 3) << c.what;
  }
}

TEST_F(SliceIoTest, AFailingChildSpoilsTheResultButNotItsSiblings) {
  LogCapture log;
  // The failing node sits between two good ones and has a good child of its own, so the test
  // covers siblings before and after it as well as the level below.
  Slice* sl = load(slice_node({{"type", "Container"}, {"vis", -1}},
                              {
                                  slice_node({{"type", "Container"}, {"lookup", 1}}),
                                  slice_node({{"type", "Bogus"}, {"lookup", 2}},
                                             {slice_node({{"type", "Line"}, {"lookup", 4}})}),
                                  slice_node({{"type", "Ellipse"}, {"lookup", 3}}),
                              }));
  // The top and two of its children are fine; one bad child is enough to make the whole result
  // false.
  EXPECT_FALSE(ok);
  ASSERT_EQ(sl->NumChildren, 3);
  std::vector<int> lookups, types;
  for (Slice* c = sl->FirstChild; c; c = c->NextSibling) {
    lookups.push_back(c->Lookup);
    types.push_back(c->SliceType);
  }
  EXPECT_EQ(lookups, (std::vector<int>{1, 2, 3}));
  // The second entry is the "Bogus" node, which became a container and kept its place and its
  // lookup of 2.
  EXPECT_EQ(types, (std::vector<int>{slContainer, slContainer, slEllipse}));
  ASSERT_NE(sl->FirstChild->NextSibling->FirstChild, nullptr);
  EXPECT_EQ(sl->FirstChild->NextSibling->FirstChild->SliceType, slLine);
}

// Type, w, h and vis are written even at their defaults. A new slice is visible, hence vis -1,
// whereas a slice loaded without a "vis" key is invisible and is written back with 0.
TEST_F(SliceIoTest, ADefaultContainerWritesOnlyTheAlwaysKeys) {
  Slice* sl = track(NewSlice(nullptr));
  EXPECT_EQ(saved(sl),
            expected(slice_node({{"type", "Container"}, {"w", 0}, {"h", 0}, {"vis", -1}})));
}

TEST_F(SliceIoTest, ConditionalGenericKeys) {
  const std::vector<DocNode> always = {{"type", "Container"}, {"w", 0}, {"h", 0}, {"vis", -1}};
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(Slice*);
    // Outlines are compared in order, so these must be listed in the order the writer uses.
    std::vector<DocNode> keys_after_vis;  // the written keys after "vis"
  };
  const std::vector<Case> cases = {
      {"a target without a timed move is not written",
       [](Slice* s) {
         s->Targ = XYPair{10, 20};
       },
       {}},
      {"a timed move writes its non-zero target and ticks",
       [](Slice* s) {
         // The zero x shows that each axis is decided alone: "ty" and "ttick" are written, "tx" is
         // not.
         s->Targ = XYPair{0, 20};
         s->TargTicks = 4;
       },
       {{"ty", 20}, {"ttick", 4}}},
      {"negative ticks are not a move",
       [](Slice* s) {
         // A move needs ticks above 0. With -1 neither the ticks nor the target (1, 1) is written.
         s->Targ = XYPair{1, 1};
         s->TargTicks = -1;
       },
       {}},
      {"clamps are written when not 1",
       [](Slice* s) {
         s->ClampHoriz = 0;
         s->ClampVert = 2;
       },
       {{"clamph", 0}, {"clampv", 2}}},
      {"three zero extras are not written",
       [](Slice* s) {
         // Length 3 with nothing but zeros counts as having no extras, while the next case shows
         // that a fourth zero makes the vector worth writing.
         set_extra(s, {0, 0, 0});
       },
       {}},
      {"four zero extras are",
       [](Slice* s) {
         // The equal values are stored as one run: length 4 and a single "repeat" of 4, not four
         // separate numbers.
         set_extra(s, {0, 0, 0, 0});
       },
       {fixtures::extra_node(4, {{"repeat", 4}})}},
      {"an empty extra vector is written as length 0",
       [](Slice* s) { set_extra(s, {}); },
       {fixtures::extra_node(0, {})}},
      {"velocity and its ticks per axis",
       [](Slice* s) {
         // Here -1 is written, unlike the target's ticks: velocity ticks are left out only when
         // they are 0. The two axes are again independent, giving "vy" and "vtickx" alone.
         s->Velocity = XYPair{0, 3};
         s->VelTicks = XYPair{-1, 0};
       },
       {{"vy", 3}, {"vtickx", -1}}},
  };
  for (const Case& c : cases) {
    // A new slice for each case, so one change cannot show up in the next.
    Slice* sl = track(NewSlice(nullptr));
    c.change(sl);
    std::vector<DocNode> keys = always;
    keys.insert(keys.end(), c.keys_after_vis.begin(), c.keys_after_vis.end());
    EXPECT_EQ(saved(sl), expected(slice_node(keys))) << c.what;
  }
}

// The one shape that does not survive a round trip: a vector of three zeros goes in and a null
// Extra comes out. Code using extras has to treat the two as equal.
TEST_F(SliceIoTest, ThreeZeroExtrasReadBackAsNoVector) {
  Slice* sl = track(NewSlice(nullptr));
  set_extra(sl, {0, 0, 0});
  Reload::Node* node = Reload::appendchildnode(root, "saved");
  SliceSaveToNode(sl, node);
  Slice* back = track(NewSlice(nullptr));
  EXPECT_TRUE(sliceloadfromnode(back, node));
  EXPECT_EQ(back->Extra, nullptr);
}

TEST_F(SliceIoTest, LegacyExtraKeys) {
  struct Case {
    const char* what;
    std::vector<DocNode> keys;
    std::vector<int32_t> extra;  // empty: no vector
  };
  // A missing key among extra0 to extra2 counts as 0, so extra1 = 7 alone gives {0, 7, 0}. In the
  // last case the vector node gives {9} and extra1 is ignored, not merged into it.
  const std::vector<Case> cases = {
      {"extra1 alone", {{"extra1", 7}}, {0, 7, 0}},
      {"all three", {{"extra0", 1}, {"extra1", 2}, {"extra2", 3}}, {1, 2, 3}},
      {"all zero keeps no vector", {{"extra0", 0}, {"extra2", 0}}, {}},
      {"the vector form wins", {{"extra1", 7}, fixtures::extra_node(1, {{"int", 9}})}, {9}},
  };
  for (const Case& c : cases) {
    std::vector<DocNode> keys = {{"type", "Container"}};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    Slice* sl = load(slice_node(keys));
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(extra_of(sl), c.extra) << c.what;
    // The comparison above cannot tell a null vector from an empty one, so null is checked here.
    if (c.extra.empty()) {
      EXPECT_EQ(sl->Extra, nullptr) << c.what;
    }
  }
}

TEST_F(SliceIoTest, ABadExtraVectorFailsTheSliceAndKeepsWhatWasRead) {
  LogCapture log;
  // The vector promises three values, but its second entry has an unknown kind. The key before it
  // and the child after it show how much of the slice is still read.
  Slice* sl = load(slice_node(
      {{"type", "Container"}, {"x", 2}, fixtures::extra_node(3, {{"int", 6}, {"hex", 1}})},
      {slice_node({{"type", "Container"}, {"lookup", 5}})}));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.contains("Error loading slice: unknown extra data type hex"));
  // The vector keeps its announced length of 3: the 6 was stored before the bad entry, and the
  // places after it stay 0.
  EXPECT_EQ(extra_of(sl), (std::vector<int32_t>{6, 0, 0}));
  EXPECT_EQ(sl->X, 2);
  ASSERT_EQ(sl->NumChildren, 1);
  EXPECT_EQ(sl->FirstChild->Lookup, 5);
}

TEST_F(SliceIoTest, BytesAreTruncatedAndBooleansAreAnyNonZero) {
  // Byte fields keep the low 8 bits: 258 is 256 + 2 and becomes 2, and -1 becomes 255. Flags
  // become 1 for 5 and for -7 alike.
  Slice* sl = load(slice_node({{"type", "Container"},
                               {"alignh", 258},
                               {"cover", -1},
                               {"vis", 5},
                               {"clip", 1},
                               {"fill", -7}}));
  EXPECT_EQ(sl->AlignHoriz, 2);
  EXPECT_EQ(sl->CoverChildren, 255);
  EXPECT_EQ(sl->Visible, 1);
  EXPECT_EQ(sl->Clip, 1);
  EXPECT_EQ(sl->Fill, 1);
  // Written back as booleans: -1.
  const std::vector<std::string> out = saved(sl);
  // Searched for rather than compared whole, since the other keys do not matter here.
  EXPECT_NE(std::find(out.begin(), out.end(), "vis=-1"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "clip=-1"), out.end());
}

// ---- The Rectangle, Line and Ellipse keys -------------------------------------

TEST_F(SliceIoTest, RectangleWithABoxStyleStoresOnlyTheStyle) {
  // The box styles are global, so they are copied before entry 3 is replaced and put back at the
  // end of the test.
  BoxStyles saved_look = boxlook;
  boxlook[3] = BoxStyle{41, 42, 0};
  // The file's colours are 9 so that they cannot be confused with the style's 41 and 42.
  Slice* sl = load(slice_node({{"type", "Rectangle"}, {"style", 3}, {"fg", 9}, {"bg", 9}}));
  EXPECT_TRUE(ok);
  RectangleSliceData* d = GetRectangleSliceData(sl);
  ASSERT_NE(d, nullptr);
  // Colours and border come from the box style as it is now, not the file.
  EXPECT_EQ(d->style, 3);
  EXPECT_EQ(d->fgcol, 41);
  EXPECT_EQ(d->bgcol, 42);
  // The border is the number of the style, 3, and not the third value of the BoxStyle above, which
  // is 0.
  EXPECT_EQ(d->border, 3);
  // Neither colours nor border are written beside the style, so a later change to the box style
  // also reaches slices saved earlier.
  EXPECT_EQ(
      saved(sl),
      expected(slice_node({{"type", "Rectangle"}, {"w", 0}, {"h", 0}, {"vis", 0}, {"style", 3}})));
  boxlook = saved_look;
}

TEST_F(SliceIoTest, RectangleKeys) {
  struct Case {
    const char* what;
    std::vector<DocNode> keys;  // after "type"
    // Its style is not compared; every case here is without one, which the loop checks as -1.
    RectangleSliceData expect;
    std::vector<DocNode> written;  // the rectangle's own keys as saved
  };
  // Takes the fields in the order the loop below compares them, so that each case fits on one row.
  auto rect = [](int fg, int bg, int border, bool raw, int raw_border, int trans, int fuzz,
                 bool stationary, int zoom) {
    RectangleSliceData d;
    d.fgcol = fg;
    d.bgcol = bg;
    d.border = border;
    d.use_raw_box_border = raw;
    d.raw_box_border = raw_border;
    d.translucent = trans;
    d.fuzzfactor = fuzz;
    d.fz_stationary = stationary;
    d.fz_zoom = zoom;
    return d;
  };
  // The first case shows which defaults are left out: fuzzfactor 50 and fz_zoom 1 are not written,
  // but border -1 is. With a raw border of 4 the file's border 1 is still read into the field, yet
  // only the raw one is saved, so the 1 is lost on the next load.
  const std::vector<Case> cases = {
      {"no keys: the defaults", {}, rect(0, 0, -1, false, 0, 0, 50, false, 1), {{"border", -1}}},
      {"free colours and every fuzz key",
       {{"fg", 7},
        {"bg", -3},
        {"border", 2},
        {"trans", 1},
        {"fuzzfactor", 25},
        {"fz_stationary", -1},
        {"fz_zoom", 3}},
       rect(7, -3, 2, false, 0, 1, 25, true, 3),
       {{"fg", 7},
        {"bg", -3},
        {"border", 2},
        {"trans", 1},
        {"fuzzfactor", 25},
        {"fz_stationary", -1},
        {"fz_zoom", 3}}},
      {"a raw border replaces border",
       {{"raw_box_border", 4}, {"border", 1}},
       rect(0, 0, 1, true, 4, 0, 50, false, 1),
       {{"raw_box_border", 4}}},
      {"a negative raw border is none",
       {{"raw_box_border", -1}, {"border", -2}},
       rect(0, 0, -2, false, 0, 0, 50, false, 1),
       {{"border", -2}}},
  };
  for (const Case& c : cases) {
    std::vector<DocNode> keys = {{"type", "Rectangle"}};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    Slice* sl = load(slice_node(keys));
    EXPECT_TRUE(ok) << c.what;
    RectangleSliceData* d = GetRectangleSliceData(sl);
    ASSERT_NE(d, nullptr) << c.what;
    EXPECT_EQ(d->style, -1) << c.what;
    EXPECT_EQ(d->fgcol, c.expect.fgcol) << c.what;
    EXPECT_EQ(d->bgcol, c.expect.bgcol) << c.what;
    EXPECT_EQ(d->border, c.expect.border) << c.what;
    EXPECT_EQ(d->use_raw_box_border, c.expect.use_raw_box_border) << c.what;
    // Without a raw border the number has no meaning, so it is not compared, for example after a
    // "raw_box_border" of -1.
    if (c.expect.use_raw_box_border) {
      EXPECT_EQ(d->raw_box_border, c.expect.raw_box_border) << c.what;
    }
    EXPECT_EQ(d->translucent, c.expect.translucent) << c.what;
    EXPECT_EQ(d->fuzzfactor, c.expect.fuzzfactor) << c.what;
    EXPECT_EQ(d->fz_stationary, c.expect.fz_stationary) << c.what;
    EXPECT_EQ(d->fz_zoom, c.expect.fz_zoom) << c.what;
    // The slices were loaded without a "vis" key, so they are invisible and saved with 0.
    std::vector<DocNode> written = {{"type", "Rectangle"}, {"w", 0}, {"h", 0}, {"vis", 0}};
    written.insert(written.end(), c.written.begin(), c.written.end());
    EXPECT_EQ(saved(sl), expected(slice_node(written))) << c.what;
  }
}

// Unlike a rectangle's fg and bg, which are left out at 0, these colours are written even when
// they are 0.
TEST_F(SliceIoTest, LineAndEllipseColoursAreAlwaysWritten) {
  Slice* line = load(slice_node({{"type", "Line"}}));
  ASSERT_NE(GetLineSliceData(line), nullptr);
  EXPECT_EQ(GetLineSliceData(line)->col, 0);
  EXPECT_EQ(saved(line),
            expected(slice_node({{"type", "Line"}, {"w", 0}, {"h", 0}, {"vis", 0}, {"col", 0}})));

  line = load(slice_node({{"type", "Line"}, {"col", -5}}));
  EXPECT_EQ(GetLineSliceData(line)->col, -5);

  Slice* ellipse = load(slice_node({{"type", "Ellipse"}, {"bordercol", 4}, {"fillcol", 200}}));
  ASSERT_NE(GetEllipseSliceData(ellipse), nullptr);
  EXPECT_EQ(GetEllipseSliceData(ellipse)->bordercol, 4);
  EXPECT_EQ(GetEllipseSliceData(ellipse)->fillcol, 200);
  Slice* plain = load(slice_node({{"type", "Ellipse"}}));
  EXPECT_EQ(saved(plain), expected(slice_node({{"type", "Ellipse"},
                                               {"w", 0},
                                               {"h", 0},
                                               {"vis", 0},
                                               {"bordercol", 0},
                                               {"fillcol", 0}})));
}

// ---- Contexts, animations, children: the order of a node ----------------------

TEST_F(SliceIoTest, ContextVariablesAnimationsAndChildrenRoundTripInOrder) {
  // The keys stand in the order the writer must produce, because the same description serves as
  // input and as expected output. The two animations differ in having an empty and a named
  // variant.
  const DocNode file = slice_node(
      {{"type", "Line"},
       {"w", 4},
       {"h", 0},
       {"vis", -1},
       {"col", 3},
       fixtures::context_vars_node(
           {{"done", {"bool", 1}}, {"count", {"int", -12}}, {"who", {"str", "Mira"}}}),
       fixtures::animations_node({{"idle", "", {"wait", "frame"}}, {"walk", "left", {"repeat"}}})},
      {slice_node({{"type", "Container"}, {"w", 0}, {"h", 0}, {"vis", -1}})});
  Slice* sl = load(file);
  EXPECT_TRUE(ok);

  ASSERT_NE(sl->Context, nullptr);
  ASSERT_EQ(sl->Context->num_vars(), 3);
  const auto* vars = static_cast<const SliceContextVar*>(sl->Context->vars);
  EXPECT_EQ(vars[0].name, "done");
  EXPECT_EQ(vars[0].kind, ctxvarBool);
  // A bool is only promised to be non-zero, so its exact value is not tested.
  EXPECT_NE(vars[0].int_value, 0);
  EXPECT_EQ(vars[1].kind, ctxvarInt);
  EXPECT_EQ(vars[1].int_value, -12);
  EXPECT_EQ(vars[2].kind, ctxvarString);
  EXPECT_EQ(vars[2].str_value, "Mira");

  ASSERT_NE(sl->AnimSet, nullptr);
  // Animations read from a slice's node go into a set that belongs to that slice.
  EXPECT_TRUE(sl->AnimSet->slice_specific);
  ASSERT_EQ(sl->AnimSet->num_animations(), 2);
  EXPECT_EQ(sl->AnimSet->animation_at(0)->name, "idle");
  EXPECT_EQ(sl->AnimSet->animation_at(1)->variant, "left");

  // Generic keys, the type's, the context's, "_animations", "children".
  EXPECT_EQ(saved(sl), expected(file));
}

TEST_F(SliceIoTest, NoAnimationsNodeLeavesTheSetAloneAndAnEmptyOwnSetIsNotWritten) {
  Slice* sl = track(NewSlice(nullptr));
  // With true, a slice that has no set of its own is given one, empty at first.
  AnimationSet* own = get_slice_own_animset(sl, true);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(saved(sl),
            expected(slice_node({{"type", "Container"}, {"w", 0}, {"h", 0}, {"vis", -1}})));
  // Gives the set some content, so that a load which cleared or replaced it would be noticed.
  own->new_animation("spin", "");
  EXPECT_TRUE(sliceloadfromnode(sl, node_of(slice_node({{"type", "Container"}}))));
  // Compares pointers: it has to be the same set, not an equal copy.
  EXPECT_EQ(sl->AnimSet, own);
  EXPECT_EQ(own->num_animations(), 1);
}

TEST_F(SliceIoTest, AContextWithoutVariablesWritesNothingAndIsKept) {
  Slice* sl = track(NewSlice(nullptr));
  sl->Context = new SliceContext();
  // Kept to show below that loading a node without variables leaves this very object in place.
  SliceContext* context = sl->Context;
  EXPECT_EQ(saved(sl),
            expected(slice_node({{"type", "Container"}, {"w", 0}, {"h", 0}, {"vis", -1}})));
  EXPECT_TRUE(sliceloadfromnode(sl, node_of(slice_node({{"type", "Container"}}))));
  EXPECT_EQ(sl->Context, context);
  // A node with variables gives a slice without a context a plain one.
  Slice* other =
      load(slice_node({{"type", "Container"}, fixtures::context_vars_node({{"n", {"int", 2}}})}));
  ASSERT_NE(other->Context, nullptr);
  EXPECT_EQ(other->Context->description(), "");
  EXPECT_EQ(other->Context->num_vars(), 1);
}

// ---- Entry checks ---------------------------------------------------------------

TEST_F(SliceIoTest, EntryChecks) {
  {
    // Each block has its own capture, so a message from one check cannot satisfy another.
    LogCapture log;
    EXPECT_FALSE(sliceloadfromnode(nullptr, node_of(slice_node({{"type", "Container"}}))));
    EXPECT_TRUE(log.contains("SLICELOADFROMNODE: null slice ptr"));
  }
  {
    LogCapture log;
    Slice* sl = track(NewSlice(nullptr));
    EXPECT_FALSE(sliceloadfromnode(sl, nullptr));
    EXPECT_TRUE(log.contains("SLICELOADFROMNODE: null node ptr"));
  }
  {
    LogCapture log;
    Slice* sl = track(NewSlice(nullptr));
    // A single child is enough to be refused, since loading would add the file's children to those
    // already there.
    NewSlice(sl);
    sl->X = 5;
    EXPECT_FALSE(sliceloadfromnode(sl, node_of(slice_node({{"type", "Rectangle"}}))));
    EXPECT_TRUE(log.contains("SLICELOADFROMNODE: slice already has children"));
    EXPECT_EQ(sl->X, 5) << "nothing read";
    EXPECT_EQ(sl->SliceType, slContainer);
  }
  {
    LogCapture log;
    Reload::Node* untouched = Reload::appendchildnode(root, "untouched");
    SliceSaveToNode(nullptr, untouched);
    Slice* sl = track(NewSlice(nullptr));
    SliceSaveToNode(sl, nullptr);
    EXPECT_TRUE(log.contains("SliceSaveToNode null slice ptr"));
    EXPECT_TRUE(log.contains("SliceSaveToNode null node ptr"));
    EXPECT_EQ(Reload::NumChildren(untouched), 0);
  }
  {
    LogCapture log;
    Slice* sl = track(NewSlice(nullptr));
    // A node that already has content is reported but not refused: the old child stays first and
    // the slice's keys follow it.
    Reload::Node* node = Reload::appendchildnode(root, "busy");
    Reload::appendchildnode(node, "note", "kept");
    SliceSaveToNode(sl, node);
    EXPECT_TRUE(log.contains("SliceSaveToNode non-empty node has 1 children"));
    EXPECT_EQ(outline(node), (std::vector<std::string>{"note=\"kept\"", "type=\"Container\"", "w=0",
                                                       "h=0", "vis=-1"}));
  }
}

TEST_F(SliceIoTest, PropHelpersOnANullNode) {
  LogCapture log;
  // Saving to a null node only logs, and the loaders return the default they were given: 4, "d"
  // and 0.5.
  SaveProp(nullptr, "x", 1);
  EXPECT_EQ(LoadProp(nullptr, "x", 4), 4);
  EXPECT_EQ(LoadPropStr(nullptr, "s", "d"), "d");
  EXPECT_EQ(LoadPropFloat(nullptr, "f", 0.5), 0.5);
  for (const char* message : {"SaveProp null node ptr", "LoadProp null node ptr",
                              "LoadPropStr null node ptr", "LoadPropFloat null node ptr"})
    EXPECT_TRUE(log.contains(message)) << message;
}

// ---- Script handles --------------------------------------------------------------

TEST_F(SliceIoTest, HandlesAreWrittenAndRestoredOnlyWhenAsked) {
  // Not tracked, because this test deletes the slice itself further down.
  Slice* sl = NewSlice(nullptr);
  const int handle = find_plotslice_handle(sl);
  ASSERT_NE(handle, 0);
  Reload::Node* with = Reload::appendchildnode(root, "with");
  SliceSaveToNode(sl, with, true);
  EXPECT_EQ(Reload::GetChildInteger(with, "tableslot_handle"), handle);
  Reload::Node* without = Reload::appendchildnode(root, "without");
  SliceSaveToNode(sl, without, false);
  EXPECT_FALSE(Reload::HasChild(without, "tableslot_handle"));
  // Noted now, because deleting the slice also nulls the pointer.
  const int slot = sl->TableSlot;
  // The original has to go before the handle is restored, since a slot that still holds a slice is
  // refused. The saved node keeps the number after the slice is gone.
  DeleteSlice(&sl);

  Slice* plain = track(NewSlice(nullptr));
  // The node does contain a handle, but without the flag it is ignored and the slice takes no
  // slot.
  EXPECT_TRUE(sliceloadfromnode(plain, with, false));
  EXPECT_EQ(plain->TableSlot, 0);

  Slice* restored = track(NewSlice(nullptr));
  EXPECT_TRUE(sliceloadfromnode(restored, with, true));
  EXPECT_EQ(restored->TableSlot, slot);
  // The whole number comes back, generation included, so a script that stored it finds the
  // restored slice.
  EXPECT_EQ(find_plotslice_handle(restored), handle);
}

// ---- Files -----------------------------------------------------------------------

class SliceFileTest : public SliceIoTest {
 protected:
  fixtures::TempDir dir{"qnd_slice_io"};
  std::string path(const std::string& name) const { return dir.path() + "/" + name; }
};

TEST_F(SliceFileTest, LoadingAFileGivesTheTopACollectionContext) {
  const std::string file = path("hud.slice");
  ASSERT_TRUE(fixtures::write_slice_file(
      file, slice_node({{"type", "Container"}, {"w", 50}, {"vis", -1}, {"collection_name", "hud"}},
                       {slice_node({{"type", "Rectangle"}, {"vis", -1}})})));
  Slice* sl = track(NewSlice(nullptr));
  // The 4 is the collection's number. It comes from the caller, while the name "hud" comes from
  // the file.
  EXPECT_TRUE(sliceloadfromfile(sl, file, false, 4));
  // Gives null for a plain SliceContext, so the next check also proves the kind of context.
  auto* context = dynamic_cast<SliceCollectionContext*>(sl->Context);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->collection_id, 4);
  EXPECT_EQ(context->collection_name, "hud");
  EXPECT_EQ(context->description(), "Collection 4 hud");
  EXPECT_EQ(sl->Width, 50);
  ASSERT_EQ(sl->NumChildren, 1);
  EXPECT_EQ(sl->FirstChild->SliceType, slRectangle);
  // Only the top slice receives the collection context.
  EXPECT_EQ(sl->FirstChild->Context, nullptr);

  // Saved again: a root with an empty name, the name after the type's keys.
  const std::string copy = path("copy.slice");
  SliceSaveToFile(sl, copy);
  // Read back as a document and not as slices, so that the exact nodes in the file can be
  // compared.
  Reload::Doc* written = Reload::loaddocument(copy, Reload::optLoadWhole);
  ASSERT_NE(written, nullptr);
  Reload::Node* top = Reload::DocumentRoot(written);
  EXPECT_EQ(Reload::NodeName(top), "");
  EXPECT_EQ(
      outline(top),
      expected(slice_node(
          {{"type", "Container"}, {"w", 50}, {"h", 0}, {"vis", -1}, {"collection_name", "hud"}},
          {slice_node({{"type", "Rectangle"}, {"w", 0}, {"h", 0}, {"vis", -1}, {"border", -1}})})));
  // A separate document from the fixture's, which TearDown does not know about.
  Reload::FreeDocument(written);
}

TEST_F(SliceFileTest, LoadingAFileIsRefusedOrFails) {
  {
    LogCapture log;
    Slice* sl = track(NewSlice(nullptr));
    // Having any context is enough to be refused. The file is a good one with a "Line", so the
    // type staying a container shows that nothing was read from it.
    sl->Context = new SliceContext();
    ASSERT_TRUE(fixtures::write_slice_file(path("a.slice"), slice_node({{"type", "Line"}})));
    EXPECT_FALSE(sliceloadfromfile(sl, path("a.slice"), false, 1));
    EXPECT_TRUE(log.contains("SLICELOADFROMFILE: sl has Context"));
    EXPECT_EQ(sl->SliceType, slContainer);
  }
  {
    Slice* sl = track(NewSlice(nullptr));
    EXPECT_FALSE(sliceloadfromfile(sl, path("missing.slice"), false, 1));
    // A file that cannot be opened leaves the slice without a collection context, so the same
    // slice can be used for another attempt.
    EXPECT_EQ(sl->Context, nullptr);
  }
  {
    // Not a document at all.
    fixtures::write_file_bytes(path("junk.slice"), "this is not a tree document");
    Slice* sl = track(NewSlice(nullptr));
    EXPECT_FALSE(sliceloadfromfile(sl, path("junk.slice"), false, 1));
    EXPECT_EQ(sl->NumChildren, 0);
  }
  {
    LogCapture log;
    // The file exists, written in the first block, so the failure comes from the null slice. The
    // message carries the node loader's name although the file loader was called.
    EXPECT_FALSE(sliceloadfromfile(nullptr, path("a.slice"), false, 1));
    EXPECT_TRUE(log.contains("SLICELOADFROMNODE: null slice ptr"));
  }
}

TEST_F(SliceFileTest, SavingANullSliceLeavesAnExistingFileAlone) {
  const std::string file = path("keep.slice");
  ASSERT_TRUE(fixtures::write_slice_file(file, slice_node({{"type", "Container"}, {"w", 3}})));
  const std::string before = fixtures::read_file_bytes(file);
  LogCapture log;
  SliceSaveToFile(nullptr, file);
  EXPECT_TRUE(log.contains("SliceSaveToNode null slice ptr"));
  // Comparing the bytes shows that the slice is checked before the file is touched; opening it for
  // writing first would have emptied it.
  EXPECT_EQ(fixtures::read_file_bytes(file), before);
  SliceSaveToFile(nullptr, path("new.slice"));
  // For the same reason no empty file is left behind under a new name.
  EXPECT_FALSE(std::filesystem::exists(path("new.slice")));
}

TEST_F(SliceFileTest, DeepNestingIsBoundedNotACrash) {
  // Within the bound: every level loads.
  ASSERT_TRUE(fixtures::write_slice_file(path("deep_ok.slice"),
                                         fixtures::nested_slices(max_slice_file_depth)));
  Slice* sl = track(NewSlice(nullptr));
  EXPECT_TRUE(sliceloadfromfile(sl, path("deep_ok.slice")));
  int levels = 0;
  // The top slice counts as level 1, so a file nested exactly to the bound gives
  // max_slice_file_depth and still loads without failure.
  for (Slice* s = sl; s; s = s->FirstChild) levels++;
  EXPECT_EQ(levels, max_slice_file_depth);

  // Deeper (a valid document the tree-document reader accepts): reported,
  // cut at the bound, the result false.
  LogCapture log;
  ASSERT_TRUE(fixtures::write_slice_file(path("deep.slice"),
                                         fixtures::nested_slices(max_slice_file_depth + 500)));
  Slice* deep = track(NewSlice(nullptr));
  EXPECT_FALSE(sliceloadfromfile(deep, path("deep.slice")));
  levels = 0;
  for (Slice* s = deep; s; s = s->FirstChild) levels++;
  EXPECT_EQ(levels, max_slice_file_depth);
  // Reported once for the file, not once for each of the 500 levels beyond the bound.
  EXPECT_EQ(log.count("slices nested deeper than"), 1) << log.text();

  // A tree built deeper than the bound is written only down to it.
  Slice* built = track(NewSlice(nullptr));
  Slice* tip = built;
  // Starts at 1 because built is already the first level, which makes max_slice_file_depth + 10
  // levels in all.
  for (int i = 1; i < max_slice_file_depth + 10; i++) tip = NewSlice(tip);
  Reload::Node* node = Reload::appendchildnode(root, "saved");
  SliceSaveToNode(built, node);
  EXPECT_TRUE(log.contains("SliceSaveToNode: slices nested deeper than"));
  Slice* back = track(NewSlice(nullptr));
  // The writer has already cut the tree at the same bound, so what it wrote loads with a true
  // result, ten levels shorter than the tree in memory.
  EXPECT_TRUE(sliceloadfromnode(back, node));
  levels = 0;
  for (Slice* s = back; s; s = s->FirstChild) levels++;
  EXPECT_EQ(levels, max_slice_file_depth);
}

}  // namespace
