// Slice properties by name: the name table, the generic properties with
// their range checks and the fill/cover corrections, each type's properties,
// the blending properties of draw options, keyframe tracks, and an
// animation's "setprop" and "tween" operations reaching a slice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "gfx/animation.h"
#include "gfx/drawopts.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/slice_props.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/grid_slice.h"
#include "slices/types/layout_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/map_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"
#include "storage/reload.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

using Value = std::variant<int64_t, double, std::string>;

// Labels a table row in failure traces. Strings are quoted so that the text "41" can be told from
// the number 41.
std::string value_text(const Value& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  return "\"" + std::get<std::string>(v) + "\"";
}

// The generic fields of a slice, to show that a property left them alone.
std::string generic_fields(const Slice* s) {
  // Fields of different types are widened to int and joined into one string, so a single
  // comparison covers them all. A change to a field missing from this list, or to the type's own
  // record, goes unnoticed by the tests that compare these strings.
  const int values[] = {s->X, s->Y, s->Width, s->Height, s->Visible, s->Paused, s->Clip,
                        s->Fill, s->FillMode, s->CoverChildren, s->AlignHoriz, s->AlignVert,
                        s->AnchorHoriz, s->AnchorVert, s->ClampHoriz, s->ClampVert,
                        s->ClampToScreen, s->PaddingTop, s->PaddingRight, s->PaddingBottom,
                        s->PaddingLeft, s->AutoSort, s->Sort, s->Lookup, s->Velocity.x,
                        s->Velocity.y, s->VelTicks.x, s->VelTicks.y, s->Targ.x, s->Targ.y,
                        s->TargTicks};
  std::string out;
  for (int v : values) out += std::to_string(v) + ",";
  return out;
}

// Puts known values into the global gen and boxlook, which some range checks and box styles read,
// and restores them afterwards. Tests create slices with make() and set properties with set(),
// which wraps a value in a node as the property code expects.
class SlicePropsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen = gen;
    saved_boxlook = boxlook;
    // All words are cleared first, so the limits in force are the ones set below. The tables rely
    // on them: raw box border 4 is taken and 5 refused, palette 7 is taken and 8 refused.
    gen.assign(gen_length, 0);
    gen[83] = 4;   // highest box-border sprite set
    gen[38] = 7;   // highest 16-colour palette
    gen[26] = 5;   // highest hero sprite record
    // Every colour differs by style and by role, so a wrong index or a swapped pair shows. Style
    // 3, for example, has 31 and 32, which the rectangle rows expect as foreground and background.
    for (int i = 0; i < 15; ++i) boxlook[i] = BoxStyle{10 * i + 1, 10 * i + 2, 0};
    doc = Reload::CreateDocument();
  }
  void TearDown() override {
    // Taken by reference because DeleteSlice gets the address of the pointer, here the vector's
    // own element.
    for (Slice*& s : slices) DeleteSlice(&s);
    Reload::FreeDocument(doc);
    gen = saved_gen;
    boxlook = saved_boxlook;
  }

  Slice* make(int type, Slice* parent = nullptr) {
    Slice* s = NewSliceByType(type, parent);
    // Only slices without a parent are recorded. A child is left to its parent's deletion;
    // recording it too would have TearDown delete it a second time.
    if (!parent) slices.push_back(s);
    return s;
  }
  // The value keeps its type in the node, so the tests can show how integer, floating and string
  // contents are each read by the same property.
  Reload::Node* node(const Value& v) {
    Reload::Node* n = Reload::createnode(doc, "value");
    if (auto* i = std::get_if<int64_t>(&v)) Reload::SetContentInteger(n, *i);
    else if (auto* d = std::get_if<double>(&v)) Reload::SetContentFloat(n, *d);
    else Reload::SetContentString(n, std::get<std::string>(v));
    return n;
  }
  // Goes through the by-name entry point, so each use also covers the name lookup.
  void set(Slice* s, const std::string& prop, const Value& v) {
    set_slice_prop_from_node(s, prop, node(v));
  }

  // Captures for the whole life of the fixture, so a check sees messages logged at any earlier
  // point of the test.
  LogCapture log;
  std::vector<Slice*> slices;
  Reload::Doc* doc = nullptr;
  std::vector<int32_t> saved_gen;
  BoxStyles saved_boxlook;
};

// ---- The name table ---------------------------------------------------------------

TEST_F(SlicePropsTest, EveryNameMapsToItsIndexAndNamesAreExact) {
  // The count includes the "LAST GENERIC PROP" marker, which has a name and an index like the
  // rest. Adding a property means changing this number and any anchor index behind it.
  EXPECT_EQ(propCount, 84);
  std::set<std::string> seen;
  for (int i = 0; i < propCount; ++i) {
    SCOPED_TRACE(i);
    const std::string name = slice_prop_name(i);
    EXPECT_FALSE(name.empty());
    // insert() reports false for a name already in the set, and a duplicate would make one of the
    // two indices unreachable by name.
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    EXPECT_EQ(slice_prop_index(name), i);
  }
  // The loop above would pass for any consistent reordering of the table. These pairs pin actual
  // numbers, among them the first and last entries and both sides of the marker: 32 and 33, then
  // 34.
  const std::pair<const char*, int> anchors[] = {
      {"x", propX}, {"screen_x", 2}, {"clip", 11}, {"alignh", 12}, {"padl", 22}, {"autosort", 23},
      {"ty", 32}, {"LAST GENERIC PROP", 33}, {"frame", 34}, {"d_back", 46}, {"style", 47},
      {"fz_stationary", 53}, {"col", 54}, {"wrap", 58}, {"rows", 59}, {"index", 63},
      {"vertical", 64}, {"padding", 68}, {"dir0", 69}, {"min_breadth", 77}, {"blending", 78},
      {"mod_b", 83}};
  for (const auto& [name, index] : anchors) EXPECT_EQ(slice_prop_index(name), index) << name;
  // Lookup is case sensitive and takes no longer or shorter forms: "x" exists but "X" does not.
  // The empty string is refused as well, so the "" returned for a bad index cannot be looked up as
  // a property.
  for (const char* unknown : {"X", "Vis", "width", "", "mod_a", "last generic prop"})
    EXPECT_EQ(slice_prop_index(unknown), -1) << unknown;
  EXPECT_STREQ(slice_prop_name(-1), "");
  EXPECT_STREQ(slice_prop_name(propCount), "");
}

// The marker is the special case here: its name is found in the table, yet setting it must have no
// effect, just like a name that is not found.
TEST_F(SlicePropsTest, UnknownNamesTheMarkerAndNullSlicesDoNothing) {
  Slice* s = make(slContainer);
  s->X = 3;
  const std::string before = generic_fields(s);
  for (const char* name : {"LAST GENERIC PROP", "X", "nonsense", "mod_a"}) {
    set(s, name, int64_t{9});
    EXPECT_EQ(generic_fields(s), before) << name;
  }
  // A null slice is reported in the log, and the call returns without using it.
  set_slice_prop_from_node(nullptr, "x", node(int64_t{1}));
  EXPECT_TRUE(log.contains("set_slice_prop_from_node null ptr"));
}

// ---- Generic properties ---------------------------------------------------------------

struct GenericCase {
  const char* prop;
  Value value;
  // Returns int whatever the field's own type, so that one table can hold rows for flags, byte
  // codes and 32-bit positions.
  std::function<int(const Slice*)> field;
  int expected;
  // Runs on the new slice before the property is set, for rows whose outcome depends on an earlier
  // value.
  std::function<void(Slice*)> prepare = nullptr;
};

// Each row sets one property on a new container. Codes outside their range are ignored, so those
// rows expect the value the slice had before, such as 1 for clamph 4. Flags take any non-zero
// value as 1, and plain numbers are held to the 32-bit range.
TEST_F(SlicePropsTest, GenericPropertiesStoreTheirValueWithinRangeAndIgnoreTheRest) {
  auto X = [](const Slice* s) { return s->X; };
  auto fillmode = [](const Slice* s) { return int(s->FillMode); };
  auto alignh = [](const Slice* s) { return int(s->AlignHoriz); };
  auto anchorv = [](const Slice* s) { return int(s->AnchorVert); };
  auto clamph = [](const Slice* s) { return int(s->ClampHoriz); };
  auto autosort = [](const Slice* s) { return int(s->AutoSort); };
  auto lookup = [](const Slice* s) { return s->Lookup; };
  // Returns a prepare step that captures the code by value, so it stays valid after this lambda
  // has returned.
  auto with_lookup = [](int code) { return [code](Slice* s) { s->Lookup = code; }; };
  // Some values are picked to expose a narrowing before the range check: 1 << 40 cut to 32 bits
  // would be 0, and 257 cut to a byte would be 1, a valid anchor.
  const GenericCase cases[] = {
      {"x", int64_t{-17}, X, -17},
      {"x", 12.75, X, 13},   // a floating node reads as its nearest integer
      {"x", std::string("41"), X, 41},
      {"x", int64_t{1} << 40, X, INT32_MAX},
      {"y", int64_t{8}, [](const Slice* s) { return s->Y; }, 8},
      {"fill", int64_t{5}, [](const Slice* s) { return int(s->Fill); }, 1},
      {"fillmode", int64_t{2}, fillmode, 2},
      {"fillmode", int64_t{3}, fillmode, 0},
      {"vis", int64_t{0}, [](const Slice* s) { return int(s->Visible); }, 0},
      {"paused", int64_t{-1}, [](const Slice* s) { return int(s->Paused); }, 1},
      {"clip", int64_t{2}, [](const Slice* s) { return int(s->Clip); }, 1},
      {"alignh", int64_t{2}, alignh, 2},
      {"alignh", int64_t{3}, alignh, 0},
      {"alignh", int64_t{-1}, alignh, 0},
      {"alignv", int64_t{1}, [](const Slice* s) { return int(s->AlignVert); }, 1},
      {"anchorh", int64_t{2}, [](const Slice* s) { return int(s->AnchorHoriz); }, 2},
      {"anchorv", int64_t{1}, anchorv, 1},
      {"anchorv", int64_t{257}, anchorv, 0},   // not cut down to a byte
      {"clamph", int64_t{3}, clamph, 3},
      {"clamph", int64_t{4}, clamph, 1},
      {"clampv", int64_t{0}, [](const Slice* s) { return int(s->ClampVert); }, 0},
      {"clamptoscreen", int64_t{1}, [](const Slice* s) { return int(s->ClampToScreen); }, 1},
      {"padt", int64_t{-3}, [](const Slice* s) { return s->PaddingTop; }, -3},
      {"padr", int64_t{4}, [](const Slice* s) { return s->PaddingRight; }, 4},
      {"padb", int64_t{5}, [](const Slice* s) { return s->PaddingBottom; }, 5},
      {"padl", int64_t{6}, [](const Slice* s) { return s->PaddingLeft; }, 6},
      {"autosort", int64_t{6}, autosort, 6},
      {"autosort", int64_t{7}, autosort, 0},
      {"sort", int64_t{-100}, [](const Slice* s) { return s->Sort; }, -100},
      {"lookup", int64_t{5}, lookup, 5},
      {"lookup", int64_t{5}, lookup, 5, with_lookup(9)},
      {"lookup", int64_t{0}, lookup, 0, with_lookup(9)},
      {"lookup", int64_t{-3}, lookup, 9, with_lookup(9)},      // special codes are not given
      {"lookup", int64_t{5}, lookup, -102008, with_lookup(-102008)},   // nor replaced
  };
  for (const GenericCase& c : cases) {
    SCOPED_TRACE(std::string(c.prop) + " = " + value_text(c.value));
    Slice* s = make(slContainer);
    if (c.prepare) c.prepare(s);
    set(s, c.prop, c.value);
    EXPECT_EQ(c.field(s), c.expected);
  }
}

// Setting a screen coordinate has to work back through the parent's position, its padding and the
// alignment to the X and Y that are stored. What remains visible is the anchor: the centre of a 20
// pixel width gives 100 - 10 = 90, the bottom of a 10 pixel height gives 50 - 10 = 40.
TEST_F(SlicePropsTest, ScreenPositionPutsTheAnchorPointOnTheScreenCoordinate) {
  Slice* parent = make(slContainer);
  parent->X = 30;
  parent->Y = 11;
  parent->Width = 200;
  parent->Height = 100;
  parent->PaddingLeft = 4;
  Slice* s = make(slContainer, parent);
  s->Width = 20;
  s->Height = 10;
  s->AnchorHoriz = alignCenter;
  s->AnchorVert = alignBottom;
  s->AlignHoriz = alignRight;
  set(s, "screen_x", int64_t{100});
  set(s, "screen_y", int64_t{50});
  // Derives ScreenX and ScreenY from the stored position, so the test checks the whole round trip
  // and does not depend on the X in between.
  RefreshSliceScreenPos(s);
  EXPECT_EQ(s->ScreenX, 90);
  EXPECT_EQ(s->ScreenY, 40);

  // A value beyond any screen (a float node reads as the lowest 64-bit
  // integer) pins the slice at the end of the range instead of overflowing.
  set(s, "screen_x", -1e300);
  EXPECT_EQ(s->X, INT32_MIN);
}

// One size edit: the state before, the property and value, then the state expected after. The
// later fields describe the edited axis, which is x for "w" and y for "h".
struct EditCase {
  const char* what;
  int type;
  bool fill;
  uint8_t fillmode, cover;
  const char* prop;
  int value;
  // after: Fill, FillMode, X or Y (the edited axis), CoverChildren, size
  int fill_after, fillmode_after, pos_after, cover_after, size_after;
};

// A size set by hand takes that axis out of the fill and clears its cover bit. On a full fill, "w"
// leaves a vertical fill (mode 2) and puts X back to 0. A fill along the other axis stays, and so
// does the position. Dropping the last filled axis clears Fill but keeps FillMode as it was.
TEST_F(SlicePropsTest, SizesSetByHandUndoTheFillAndCoverOfThatAxis) {
  const EditCase cases[] = {
      {"horizontal fill is dropped", slContainer, true, sliceFillHoriz, 0, "w", 30, 0, 1, 0, 0, 30},
      {"full fill keeps the other axis", slContainer, true, sliceFillFull, 0, "w", 30, 1, 2, 0, 0, 30},
      {"vertical fill is not this axis", slContainer, true, sliceFillVert, 0, "w", 30, 1, 2, 5, 0, 30},
      {"horizontal cover bit cleared", slContainer, false, 0, coverFull, "w", 30, 0, 0, 5, coverVert, 30},
      {"negative width becomes 0", slRectangle, false, 0, 0, "w", -4, 0, 0, 5, 0, 0},
      {"a Line keeps a negative width", slLine, false, 0, 0, "w", -4, 0, 0, 5, 0, -4},
      {"vertical fill is dropped", slContainer, true, sliceFillVert, 0, "h", 30, 0, 2, 0, 0, 30},
      {"full fill keeps the other axis", slContainer, true, sliceFillFull, 0, "h", 30, 1, 1, 0, 0, 30},
      {"horizontal fill is not this axis", slContainer, true, sliceFillHoriz, 0, "h", 30, 1, 1, 5, 0, 30},
      {"vertical cover bit cleared", slContainer, false, 0, coverFull, "h", 30, 0, 0, 5, coverHoriz, 30},
      {"negative height becomes 0", slContainer, false, 0, 0, "h", -4, 0, 0, 5, 0, 0},
      {"a Line keeps a negative height", slLine, false, 0, 0, "h", -4, 0, 0, 5, 0, -4},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(std::string(c.prop) + ": " + c.what);
    Slice* s = make(c.type);
    s->Fill = c.fill;
    s->FillMode = c.fillmode;
    s->CoverChildren = c.cover;
    // Both positions start at 5, so a reset to 0 can be told from a position that was left alone.
    s->X = s->Y = 5;
    set(s, c.prop, int64_t{c.value});
    // Selects which axis the row edits; the checks below read the edited axis and its opposite
    // through it.
    const bool width = std::string(c.prop) == "w";
    EXPECT_EQ(s->Fill, c.fill_after);
    EXPECT_EQ(s->FillMode, c.fillmode_after);
    EXPECT_EQ(width ? s->X : s->Y, c.pos_after);
    EXPECT_EQ(width ? s->Y : s->X, 5);   // the other axis is left alone
    EXPECT_EQ(s->CoverChildren, c.cover_after);
    EXPECT_EQ(width ? s->Width : s->Height, c.size_after);
  }
}

// For these types the size follows from the content, so a size property has to be refused as a
// whole or, for wrapping text, for the height alone.
TEST_F(SlicePropsTest, SizesOfSlicesThatSizeThemselvesAreNotSet) {
  Slice* map = make(slMap);
  set(map, "w", int64_t{50});
  set(map, "h", int64_t{50});
  EXPECT_EQ(map->Width, 0);
  EXPECT_EQ(map->Height, 0);

  Slice* sprite = make(slSprite);
  // The size is read first instead of being written as a constant, because it depends on the image
  // the new sprite got.
  const int32_t w = sprite->Width, h = sprite->Height;
  set(sprite, "w", int64_t{77});
  set(sprite, "h", int64_t{77});
  EXPECT_EQ(sprite->Width, w);   // unscaled: the image's size
  EXPECT_EQ(sprite->Height, h);

  // A wrapping Text slice takes a width, never a height: that follows the
  // lines.
  Slice* text = make(slText);
  ChangeTextSlice(text, "some words", -999, -2, 1);
  // Taken before either property is set, so it shows that neither the new width nor the refused
  // height changes Height here.
  const int32_t text_h = text->Height;
  set(text, "w", int64_t{64});
  set(text, "h", int64_t{99});
  EXPECT_EQ(text->Width, 64);
  EXPECT_EQ(text->Height, text_h);
}

// The code is checked first and then masked. Codes 4 and -1 are outside the range and change
// nothing, while 3 on a Grid or Map is a valid code whose bits are all masked away, leaving 0.
TEST_F(SlicePropsTest, CoverTakesCodesZeroToThreeMaskedByWhatTheSliceMayCover) {
  struct {
    int type;
    int64_t value;
    int expected;
  } cases[] = {
      {slContainer, 3, 3}, {slContainer, 2, 2}, {slContainer, 4, 1}, {slContainer, -1, 1},
      {slGrid, 3, 0},      // a Grid sizes itself from its cells
      {slMap, 3, 0},       // not resizable
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " cover " + std::to_string(c.value));
    Slice* s = make(c.type);
    // Starting from 1 separates the two outcomes: an ignored code leaves 1, a masked one stores 0.
    s->CoverChildren = coverHoriz;
    set(s, "cover", c.value);
    EXPECT_EQ(s->CoverChildren, c.expected);
  }
  Slice* text = make(slText);
  ChangeTextSlice(text, "a", -999, -2, 1);   // wrapping: may cover horizontally only
  set(text, "cover", int64_t{3});
  // Code 3 asks for both axes, and the mask removes the vertical one because a wrapping text takes
  // its height from its lines.
  EXPECT_EQ(text->CoverChildren, coverHoriz);
}

// A slice follows either a timed move or velocities, and setting a property of one kind switches
// the other off. The steps build on one another on the same slice, so their order matters.
TEST_F(SlicePropsTest, VelocitiesAndTimedMovesReplaceEachOther) {
  Slice* s = make(slContainer);
  set(s, "tx", int64_t{40});
  set(s, "ttick", int64_t{10});
  EXPECT_EQ(s->Targ.x, 40);
  EXPECT_EQ(s->TargTicks, 10);

  // A velocity on an idle axis moves without end and cancels the timed move.
  set(s, "vx", int64_t{2});
  EXPECT_EQ(s->Velocity.x, 2);
  // The axis was idle, with a tick count of 0. Without the change to -1 the new velocity would be
  // stored but would not move the slice.
  EXPECT_EQ(s->VelTicks.x, -1);
  EXPECT_EQ(s->TargTicks, 0);

  // A velocity on an axis already counting ticks keeps the count.
  set(s, "vtickx", int64_t{5});
  set(s, "vx", int64_t{-3});
  EXPECT_EQ(s->Velocity.x, -3);
  EXPECT_EQ(s->VelTicks.x, 5);

  // Setting a target stops every velocity's ticks.
  set(s, "vy", int64_t{1});
  set(s, "ty", int64_t{9});
  EXPECT_EQ(s->Targ.y, 9);
  // The vertical target stops both axes, including the 5 ticks still set for x.
  EXPECT_EQ(s->VelTicks.x, 0);
  EXPECT_EQ(s->VelTicks.y, 0);

  // Here values outside the range are clamped to the nearest limit, not ignored as the alignment
  // codes are: 5000000 becomes 999999. The lower limit for velocity ticks is -1, meaning no end,
  // and for move ticks 0.
  struct {
    const char* prop;
    int64_t value;
    std::function<int(const Slice*)> field;
    int expected;
  } limits[] = {
      {"vx", 5000000, [](const Slice* sl) { return sl->Velocity.x; }, 999999},
      {"vy", -5000000, [](const Slice* sl) { return sl->Velocity.y; }, -999999},
      {"vtickx", -7, [](const Slice* sl) { return sl->VelTicks.x; }, -1},
      {"vticky", 2000000, [](const Slice* sl) { return sl->VelTicks.y; }, 999999},
      {"ttick", -3, [](const Slice* sl) { return sl->TargTicks; }, 0},
      {"ttick", 2000000, [](const Slice* sl) { return sl->TargTicks; }, 999999},
  };
  for (const auto& c : limits) {
    SCOPED_TRACE(std::string(c.prop) + " = " + std::to_string(c.value));
    Slice* t = make(slContainer);
    // A running move is set up in advance, so the check for the "vtick" rows can see it being
    // cancelled.
    t->TargTicks = 4;
    set(t, c.prop, c.value);
    EXPECT_EQ(c.field(t), c.expected);
    // rfind with a start position of 0 can match only at the beginning, so this picks out "vtickx"
    // and "vticky" but not "ttick".
    if (std::string(c.prop).rfind("vtick", 0) == 0) {
      EXPECT_EQ(t->TargTicks, 0);
    }
    if (std::string(c.prop) == "ttick") {
      EXPECT_EQ(t->VelTicks, (XYPair{0, 0}));
    }
  }
}

// ---- Type properties -------------------------------------------------------------------

struct TypeCase {
  int type;
  const char* prop;
  Value value;
  // Returns double so that the panel's fractional percent and the integer fields fit one table;
  // the integers used here are exact in a double.
  std::function<double(Slice*)> field;
  double expected;
  // Brings the record into a state other than the default, for rows that must show a value being
  // kept or replaced.
  std::function<void(Slice*)> prepare = nullptr;
};

// Views a slice's type data as Data. The cast is unchecked, so Data has to match the type the
// slice was created with.
template <class Data>
Data& rec(Slice* s) {
  return *static_cast<Data*>(s->SliceData);
}

// Compares only the four options that the blending properties can change.
bool same_drawopts(const DrawOptions& a, const DrawOptions& b) {
  return a.with_blending == b.with_blending && a.blend_mode == b.blend_mode &&
         a.tint == b.tint && a.opacity == b.opacity;
}

// Each row sets one property on a new slice of the given type and reads one field back. A refused
// value shows as the default, or as the value set by prepare: style 15 on a rectangle with style 3
// leaves 3. Many yes/no fields read back as -1 for any non-zero value.
TEST_F(SlicePropsTest, TypePropertiesSetTheirFieldsWithinRange) {
  using R = RectangleSliceData;
  auto rect_fg = [](Slice* s) { return double(rec<R>(s).fgcol); };
  auto rect_bg = [](Slice* s) { return double(rec<R>(s).bgcol); };
  auto rect_style = [](Slice* s) { return double(rec<R>(s).style); };
  auto rect_border = [](Slice* s) { return double(rec<R>(s).border); };
  // The number means something only while use_raw_box_border is set. -100 stands for "not in use"
  // and cannot be mistaken for a value in the table.
  auto rect_raw = [](Slice* s) {
    return rec<R>(s).use_raw_box_border ? double(rec<R>(s).raw_box_border) : -100.0;
  };
  // Applies a style first. Such rows show that setting a border or a colour by hand gives up the
  // style (it becomes -1) but keeps the colours it had supplied: after "col" 7 the background is
  // still 32.
  auto styled = [](int style) { return [style](Slice* s) { ChangeRectangleSlice(s, style); }; };
  auto grid_rows = [](Slice* s) { return double(rec<GridSliceData>(s).rows); };
  auto scroll_style = [](Slice* s) { return double(rec<ScrollSliceData>(s).style); };
  // The range check applies to the rounded number while the unrounded one is stored. So 1.4 rounds
  // to 1 and is kept as 1.4, 1.5 rounds to 2 and is refused, and the row starting from 0.3 proves
  // that 0.5 itself is stored and is not just the default.
  auto percent = [](Slice* s) { return rec<PanelSliceData>(s).percent; };
  auto dir0 = [](Slice* s) { return double(rec<LayoutSliceData>(s).dir0); };
  auto cell = [](Slice* s) { return double(rec<LayoutSliceData>(s).cell_align); };
  auto text_col = [](Slice* s) { return double(rec<TextSliceData>(s).col); };
  auto text_row = [](Slice* s) { return double(rec<TextSliceData>(s).row_align); };

  const TypeCase cases[] = {
      // Rectangle: colours and borders through the setter, so styles hold.
      {slRectangle, "style", int64_t{3}, rect_fg, 31},
      {slRectangle, "style", int64_t{3}, rect_style, 3},
      {slRectangle, "style", int64_t{-1}, rect_style, -1, styled(3)},
      {slRectangle, "style", int64_t{15}, rect_style, 3, styled(3)},
      {slRectangle, "style", int64_t{-2}, rect_style, 3, styled(3)},
      {slRectangle, "border", int64_t{-2}, rect_border, -2},
      {slRectangle, "border", int64_t{14}, rect_border, 14},
      {slRectangle, "border", int64_t{-3}, rect_border, -1},
      {slRectangle, "border", int64_t{15}, rect_border, -1},
      {slRectangle, "border", int64_t{2}, rect_style, -1, styled(3)},
      {slRectangle, "raw_box_border", int64_t{4}, rect_raw, 4},
      {slRectangle, "raw_box_border", int64_t{0}, rect_raw, 0},
      {slRectangle, "raw_box_border", int64_t{5}, rect_raw, -100},   // past gen word 83
      {slRectangle, "raw_box_border", int64_t{-1}, rect_raw, -100},
      {slRectangle, "translucent", int64_t{3}, [](Slice* s) { return double(rec<R>(s).translucent); }, 3},
      {slRectangle, "translucent", int64_t{4}, [](Slice* s) { return double(rec<R>(s).translucent); }, 0},
      {slRectangle, "fuzzfactor", int64_t{0}, [](Slice* s) { return double(rec<R>(s).fuzzfactor); }, 0},
      {slRectangle, "fuzzfactor", int64_t{100}, [](Slice* s) { return double(rec<R>(s).fuzzfactor); }, 50},
      {slRectangle, "fz_zoom", int64_t{0}, [](Slice* s) { return double(rec<R>(s).fz_zoom); }, 1},
      {slRectangle, "fz_zoom", int64_t{20000}, [](Slice* s) { return double(rec<R>(s).fz_zoom); }, 10000},
      {slRectangle, "fz_stationary", int64_t{3}, [](Slice* s) { return double(rec<R>(s).fz_stationary); }, 1},
      {slRectangle, "col", int64_t{-60}, rect_fg, -60},
      {slRectangle, "col", int64_t{255}, rect_fg, 255},
      {slRectangle, "col", int64_t{-61}, rect_fg, 0},
      {slRectangle, "col", int64_t{256}, rect_fg, 0},
      {slRectangle, "col", int64_t{7}, rect_style, -1, styled(3)},
      {slRectangle, "col", int64_t{7}, rect_bg, 32, styled(3)},   // the style's fill stays
      {slRectangle, "bgcol", int64_t{9}, rect_bg, 9},
      {slRectangle, "bgcol", int64_t{300}, rect_bg, 0},
      // Line and Ellipse colours.
      {slLine, "col", int64_t{-5}, [](Slice* s) { return double(rec<LineSliceData>(s).col); }, -5},
      {slLine, "col", int64_t{-61}, [](Slice* s) { return double(rec<LineSliceData>(s).col); }, 0},
      {slEllipse, "col", int64_t{12}, [](Slice* s) { return double(rec<EllipseSliceData>(s).bordercol); }, 12},
      {slEllipse, "bgcol", int64_t{13}, [](Slice* s) { return double(rec<EllipseSliceData>(s).fillcol); }, 13},
      {slEllipse, "bgcol", int64_t{256}, [](Slice* s) { return double(rec<EllipseSliceData>(s).fillcol); }, 0},
      // Grid.
      {slGrid, "rows", int64_t{0}, grid_rows, 0},
      {slGrid, "rows", int64_t{99}, grid_rows, 99},
      {slGrid, "rows", int64_t{100}, grid_rows, 1},
      {slGrid, "cols", int64_t{4}, [](Slice* s) { return double(rec<GridSliceData>(s).cols); }, 4},
      {slGrid, "show", int64_t{2}, [](Slice* s) { return double(rec<GridSliceData>(s).show); }, -1},
      // Scroll and Select.
      {slScroll, "style", int64_t{14}, scroll_style, 14},
      {slScroll, "style", int64_t{-1}, scroll_style, 0},
      {slScroll, "style", int64_t{15}, scroll_style, 0},
      {slScroll, "check_depth", int64_t{-4}, [](Slice* s) { return double(rec<ScrollSliceData>(s).check_depth); }, 0},
      {slScroll, "check_depth", int64_t{2}, [](Slice* s) { return double(rec<ScrollSliceData>(s).check_depth); }, 2},
      {slSelect, "index", int64_t{3}, [](Slice* s) { return double(rec<SelectSliceData>(s).index); }, 3},
      {slSelect, "index", int64_t{-3}, [](Slice* s) { return double(rec<SelectSliceData>(s).index); }, 0},
      // Panel.
      {slPanel, "vertical", int64_t{1}, [](Slice* s) { return double(rec<PanelSliceData>(s).vertical); }, -1},
      {slPanel, "primary", int64_t{1}, [](Slice* s) { return double(rec<PanelSliceData>(s).primary); }, 1},
      {slPanel, "primary", int64_t{2}, [](Slice* s) { return double(rec<PanelSliceData>(s).primary); }, 0},
      {slPanel, "percent", 0.25, percent, 0.25},
      {slPanel, "percent", 1.4, percent, 1.4},
      {slPanel, "percent", 1.5, percent, 0.5},   // rounds to 2 (halves to even)
      {slPanel, "percent", 1.6, percent, 0.5},
      {slPanel, "percent", 0.5, percent, 0.5, [](Slice* s) { rec<PanelSliceData>(s).percent = 0.3; }},
      {slPanel, "percent", std::nan(""), percent, 0.5},
      {slPanel, "percent", int64_t{1}, percent, 1.0},
      {slPanel, "pixels", int64_t{-5}, [](Slice* s) { return double(rec<PanelSliceData>(s).pixels); }, 0},
      {slPanel, "pixels", int64_t{12}, [](Slice* s) { return double(rec<PanelSliceData>(s).pixels); }, 12},
      {slPanel, "padding", int64_t{-2}, [](Slice* s) { return double(rec<PanelSliceData>(s).padding); }, 0},
      // Layout.
      {slLayout, "padding", int64_t{-6}, [](Slice* s) { return double(rec<LayoutSliceData>(s).padding0); }, -6},
      {slLayout, "padding1", int64_t{7}, [](Slice* s) { return double(rec<LayoutSliceData>(s).padding1); }, 7},
      {slLayout, "dir0", int64_t{3}, dir0, 3},
      {slLayout, "dir0", int64_t{4}, dir0, 1},
      {slLayout, "dir1", int64_t{0}, [](Slice* s) { return double(rec<LayoutSliceData>(s).dir1); }, 0},
      {slLayout, "justified", int64_t{1}, [](Slice* s) { return double(rec<LayoutSliceData>(s).justified); }, -1},
      {slLayout, "last_row_justified", int64_t{1}, [](Slice* s) { return double(rec<LayoutSliceData>(s).last_row_justified); }, -1},
      {slLayout, "skip_hidden", int64_t{1}, [](Slice* s) { return double(rec<LayoutSliceData>(s).skip_hidden); }, -1},
      {slLayout, "row_align", int64_t{2}, [](Slice* s) { return double(rec<LayoutSliceData>(s).row_align); }, 2},
      {slLayout, "cell_align", int64_t{2}, cell, 2},
      {slLayout, "cell_align", int64_t{3}, cell, 0},
      {slLayout, "min_breadth", int64_t{-1}, [](Slice* s) { return double(rec<LayoutSliceData>(s).min_breadth); }, 0},
      // Text.
      {slText, "col", int64_t{-60}, text_col, -60},
      {slText, "col", int64_t{-61}, text_col, 0},
      {slText, "bgcol", int64_t{200}, [](Slice* s) { return double(rec<TextSliceData>(s).bgcol); }, 200},
      {slText, "outline", int64_t{1}, [](Slice* s) { return double(rec<TextSliceData>(s).outline); }, -1},
      {slText, "wrap", int64_t{1}, [](Slice* s) { return double(rec<TextSliceData>(s).wrap); }, -1},
      {slText, "row_align", int64_t{1}, text_row, 1},
      {slText, "row_align", int64_t{3}, text_row, 0},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " " + c.prop + " = " + value_text(c.value));
    // A new slice for each row keeps one row's value from passing as the result of the next.
    Slice* s = make(c.type);
    if (c.prepare) c.prepare(s);
    set(s, c.prop, c.value);
    EXPECT_DOUBLE_EQ(c.field(s), c.expected);
  }
}

// The setter also updates the size, so Width and Height are right without a separate update call:
// one line is 10 pixels high.
TEST_F(SlicePropsTest, TextPropertySetsTheTextAndResizesTheSlice) {
  Slice* s = make(slText);
  set(s, "s", std::string("Hello"));
  EXPECT_EQ(rec<TextSliceData>(s).s, "Hello");
  EXPECT_EQ(s->Width, textwidth("Hello"));
  EXPECT_EQ(s->Height, 10);
  set(s, "s", int64_t{42});   // a number is shown as its text
  EXPECT_EQ(rec<TextSliceData>(s).s, "42");
}

TEST_F(SlicePropsTest, WrapAndOutlineKeepTheTextSliceSizedToItsText) {
  const std::string words = "one two three four five six";
  Slice* s = make(slText);
  // The last argument turns wrapping on, which lets the width below decide where the lines break.
  ChangeTextSlice(s, words, -999, -2, 1);
  set(s, "w", int64_t{48});   // six characters a line
  // Brings the line count up to date for the new width before Height is read.
  UpdateTextSliceLines(s);
  // Without at least two lines here, the later return to a height of 10 would prove nothing, so
  // the test stops if this fails.
  ASSERT_GT(s->Height, 10);

  // Unwrapped, the text is one line again and the width is its own.
  set(s, "wrap", int64_t{0});
  EXPECT_EQ(rec<TextSliceData>(s).wrap, 0);
  EXPECT_EQ(s->Width, textwidth(words));
  EXPECT_EQ(s->Height, 10);

  set(s, "wrap", int64_t{-2});   // any non-zero value, even a setter's keep value
  // The property stores -1 for any non-zero number. Passing -2 on to the setter unchanged would
  // leave wrap at the 0 set just before.
  EXPECT_EQ(rec<TextSliceData>(s).wrap, -1);
  set(s, "outline", int64_t{5});
  EXPECT_EQ(rec<TextSliceData>(s).outline, -1);
  set(s, "outline", int64_t{0});
  EXPECT_EQ(rec<TextSliceData>(s).outline, 0);
  // The text was never passed again, so the changes to wrap and outline must have kept it.
  EXPECT_EQ(rec<TextSliceData>(s).s, words);
}

// The dissolve rows show which properties also start a dissolve: a valid type or tick does, a
// length does not. A refused type such as 18 must not start one either, so the range check has to
// come before the flag is set.
TEST_F(SlicePropsTest, SpritePropertiesSetFlagsDissolvesAndTypeWithinRange) {
  using S = SpriteSliceData;
  auto type = [](Slice* s) { return double(rec<S>(s).spritetype); };
  // The limit for palettes comes from gen word 38, which the fixture sets to 7. The row for -1
  // first changes the palette to 3, since -1 is also what a new sprite has.
  auto pal = [](Slice* s) { return double(rec<S>(s).pal); };
  auto dtype = [](Slice* s) { return double(rec<S>(s).d_type); };
  auto dtime = [](Slice* s) { return double(rec<S>(s).d_time); };
  auto dtick = [](Slice* s) { return double(rec<S>(s).d_tick); };
  auto dissolving = [](Slice* s) { return double(rec<S>(s).dissolving); };
  const TypeCase cases[] = {
      {slSprite, "sprtype", int64_t{4}, type, 4},
      {slSprite, "sprtype", int64_t{10}, type, 10},
      {slSprite, "sprtype", int64_t{11}, type, 0},   // tilesets are not set by number
      {slSprite, "sprtype", int64_t{-1}, type, 0},
      {slSprite, "rec", int64_t{3}, [](Slice* s) { return double(rec<S>(s).record); }, 3},
      {slSprite, "pal", int64_t{7}, pal, 7},
      {slSprite, "pal", int64_t{8}, pal, -1},   // past gen word 38
      {slSprite, "pal", int64_t{-1}, pal, -1, [](Slice* s) { ChangeSpriteSlice(s, -2, -1, 3); }},
      {slSprite, "trans", int64_t{0}, [](Slice* s) { return double(rec<S>(s).trans); }, 0},
      {slSprite, "fliph", int64_t{7}, [](Slice* s) { return double(rec<S>(s).flipHoriz); }, -1},
      {slSprite, "flipv", int64_t{1}, [](Slice* s) { return double(rec<S>(s).flipVert); }, -1},
      {slSprite, "dissolving", int64_t{1}, dissolving, 1},
      {slSprite, "d_type", int64_t{17}, dtype, 17},
      {slSprite, "d_type", int64_t{17}, dissolving, 1},
      {slSprite, "d_type", int64_t{18}, dtype, 0},
      {slSprite, "d_type", int64_t{18}, dissolving, 0},
      {slSprite, "d_time", int64_t{-1}, dtime, -1},
      {slSprite, "d_time", int64_t{-2}, dtime, 0},
      {slSprite, "d_time", int64_t{1000000}, dtime, 0},
      {slSprite, "d_time", int64_t{30}, dissolving, 0},   // a length alone starts nothing
      {slSprite, "d_tick", int64_t{6}, dtick, 6},
      {slSprite, "d_tick", int64_t{6}, dissolving, 1},
      {slSprite, "d_tick", int64_t{-1}, dtick, 0},
      {slSprite, "d_back", int64_t{1}, [](Slice* s) { return double(rec<S>(s).d_back); }, 1},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(std::string(c.prop) + " = " + value_text(c.value));
    Slice* s = make(c.type);
    // prepare has to come before the property is set, or it would overwrite the value under test.
    if (c.prepare) c.prepare(s);
    set(s, c.prop, c.value);
    EXPECT_DOUBLE_EQ(c.field(s), c.expected);
  }
}

TEST_F(SlicePropsTest, SpriteFramePropertiesSelectFramesOfTheImage) {
  // A sprite showing a given array of four frames with the ids 0, 100, 101
  // and 200.
  Slice* s = make(slSprite);
  SpriteSliceData& dat = rec<SpriteSliceData>(s);
  // -1 marks a sprite that shows frames handed to it, here the array made below, instead of a
  // numbered image.
  dat.spritetype = -1;
  dat.source = frame_new(8, 8, 4, true);
  // The ids leave gaps and cover three hundreds, so an id, its index and its nearest neighbour are
  // all different numbers.
  const int ids[] = {0, 100, 101, 200};
  for (int i = 0; i < 4; ++i) dat.source[i].frameid = ids[i];

  set(s, "frame", int64_t{3});
  EXPECT_EQ(dat.frame, 3);
  set(s, "frame", int64_t{4});    // past the last frame: ignored
  // An index outside 0 to 3 is refused and not clamped, so frame 3 must still be selected after
  // both attempts.
  EXPECT_EQ(dat.frame, 3);
  set(s, "frame", int64_t{-1});
  EXPECT_EQ(dat.frame, 3);

  set(s, "frameid", int64_t{101});
  // "frameid" searches the ids and stores the index found: id 101 sits at index 2.
  EXPECT_EQ(dat.frame, 2);
  set(s, "frameid", int64_t{0});
  EXPECT_EQ(dat.frame, 0);
  set(s, "frameid", int64_t{150});   // no such id: the last one of its hundred
  // The search stays within 100 to 199 and takes the highest id not above 150. That is 101 at
  // index 2; the ids 0 and 200 belong to other hundreds.
  EXPECT_EQ(dat.frame, 2);
  set(s, "frameid", int64_t{99});    // none below it in its hundred but 0 itself
  // Frame 2 was selected before, so reaching index 0 shows that id 99 did find the frame with id
  // 0.
  EXPECT_EQ(dat.frame, 0);
  set(s, "frameid", int64_t{300});   // a hundred without frames: nothing
  EXPECT_EQ(dat.frame, 0);
}

TEST_F(SlicePropsTest, PropertiesATypeLacksChangeNothing) {
  // For each type, every type property outside its own list is set with a
  // few values: neither the record nor the generic fields may change.
  struct Owner {
    int type;
    // The properties this type does have. A property added to a type must be added to its list as
    // well, or the loop will report the change it makes.
    std::set<std::string> own;
    // Says whether the records of two slices hold the same values; what a comparison leaves out,
    // the test cannot see.
    std::function<bool(Slice*, Slice*)> same_record;
  };
  // The argument serves only to name the record type. The comparison uses that type's own
  // operator==, while the types without a call to this helper list their fields by hand.
  auto same = [](auto tag) {
    using Data = decltype(tag);
    return [](Slice* a, Slice* b) { return rec<Data>(a) == rec<Data>(b); };
  };
  const Owner owners[] = {
      {slRectangle,
       {"style", "border", "raw_box_border", "translucent", "fuzzfactor", "fz_zoom",
        "fz_stationary", "col", "bgcol"},
       same(RectangleSliceData{})},
      {slText, {"col", "bgcol", "s", "outline", "wrap", "row_align"}, same(TextSliceData{})},
      {slGrid, {"rows", "cols", "show"}, same(GridSliceData{})},
      {slScroll, {"style", "check_depth"}, same(ScrollSliceData{})},
      {slSelect, {"index"}, same(SelectSliceData{})},
      {slPanel, {"vertical", "primary", "percent", "pixels", "padding"}, same(PanelSliceData{})},
      {slLayout,
       {"padding", "padding1", "dir0", "dir1", "justified", "last_row_justified", "skip_hidden",
        "row_align", "cell_align", "min_breadth"},
       same(LayoutSliceData{})},
      {slEllipse, {"col", "bgcol"},
       [](Slice* a, Slice* b) {
         const auto& x = rec<EllipseSliceData>(a);
         const auto& y = rec<EllipseSliceData>(b);
         return x.bordercol == y.bordercol && x.fillcol == y.fillcol;
       }},
      {slLine, {"col"},
       [](Slice* a, Slice* b) { return rec<LineSliceData>(a).col == rec<LineSliceData>(b).col; }},
      {slMap, {"blending", "opacity", "blend_mode", "mod_r", "mod_g", "mod_b"},
       [](Slice* a, Slice* b) {
         const auto& x = rec<MapSliceData>(a);
         const auto& y = rec<MapSliceData>(b);
         return x.transparent == y.transparent && x.overlay == y.overlay &&
                same_drawopts(x.drawopts, y.drawopts);
       }},
      {slSprite,
       {"frame", "frameid", "sprtype", "rec", "pal", "trans", "fliph", "flipv", "dissolving",
        "d_type", "d_time", "d_tick", "d_back", "blending", "opacity", "blend_mode", "mod_r",
        "mod_g", "mod_b"},
       [](Slice* a, Slice* b) {
         const auto& x = rec<SpriteSliceData>(a);
         const auto& y = rec<SpriteSliceData>(b);
         return x.spritetype == y.spritetype && x.record == y.record && x.frame == y.frame &&
                x.pal == y.pal && x.trans == y.trans && x.flipHoriz == y.flipHoriz &&
                x.flipVert == y.flipVert && x.dissolving == y.dissolving &&
                x.d_type == y.d_type && x.d_time == y.d_time && x.d_tick == y.d_tick &&
                x.d_back == y.d_back && same_drawopts(x.drawopts, y.drawopts);
       }},
      {slContainer, {}, [](Slice*, Slice*) { return true; }},
  };
  for (const Owner& o : owners) {
    // This slice is never set to anything, so it keeps the defaults that every other slice of the
    // type is compared with.
    Slice* reference = make(o.type);
    // Starts after the marker, at the first type property, "frame" (34). That leaves 50 names, and
    // for the container, which owns none of them, 150 slices to compare.
    for (int i = propLastGeneric + 1; i < propCount; ++i) {
      const std::string name = slice_prop_name(i);
      if (o.own.count(name)) continue;
      // The values 1 and 2 are valid for many of the properties and 0.25 for the fractional ones,
      // so a property wrongly accepted by a type is likely to change something.
      for (const Value& v : {Value{int64_t{1}}, Value{int64_t{2}}, Value{0.25}}) {
        SCOPED_TRACE("type " + std::to_string(o.type) + " " + name + " = " + value_text(v));
        // Each value gets a new slice, so a change is reported for the property that made it and
        // does not spoil the rows after it.
        Slice* s = make(o.type);
        set(s, name, v);
        EXPECT_TRUE(o.same_record(s, reference));
        // A type property may also reach shared fields, such as the size, so those are compared
        // along with the record.
        EXPECT_EQ(generic_fields(s), generic_fields(reference));
      }
    }
  }
}

// ---- Blending -------------------------------------------------------------------------

TEST_F(SlicePropsTest, BlendingPropertiesSwitchBlendingOnExceptFullOpacity) {
  // Setting a blending value turns blending on, except where it has no effect. Opacity is clamped
  // first and counts as full at 1.0, so 2.5 leaves the switch as it was, while -1.0 becomes 0 and
  // turns it on. A refused blend mode changes nothing.
  struct {
    const char* prop;
    Value value;
    uint8_t blending_before;
    uint8_t blending_after;
    // Reads the option that should have changed; null for the rows about the switch alone. The
    // tint is read as an unsigned 32-bit number with alpha on top, so "mod_r" 0x12 on a white tint
    // gives 0xFF12FFFF. Colour parts are clamped to 0 and 255.
    std::function<double(const DrawOptions&)> field;
    double expected;
  } cases[] = {
      {"blending", int64_t{1}, 0, 1, nullptr, 0},
      {"blending", int64_t{0}, 1, 0, nullptr, 0},
      {"opacity", 0.5, 0, 1, [](const DrawOptions& d) { return d.opacity; }, 0.5},
      {"opacity", 1.0, 0, 0, [](const DrawOptions& d) { return d.opacity; }, 1.0},
      {"opacity", 1.0, 1, 1, [](const DrawOptions& d) { return d.opacity; }, 1.0},
      {"opacity", 2.5, 0, 0, [](const DrawOptions& d) { return d.opacity; }, 1.0},
      {"opacity", -1.0, 0, 1, [](const DrawOptions& d) { return d.opacity; }, 0.0},
      {"opacity", std::nan(""), 0, 0, [](const DrawOptions& d) { return d.opacity; }, 1.0},
      {"opacity", std::string("0.25"), 0, 1, [](const DrawOptions& d) { return d.opacity; }, 0.25},
      {"blend_mode", int64_t{2}, 0, 1, [](const DrawOptions& d) { return d.blend_mode; }, 2},
      {"blend_mode", int64_t{3}, 0, 0, [](const DrawOptions& d) { return d.blend_mode; }, 0},
      {"blend_mode", int64_t{-1}, 0, 0, [](const DrawOptions& d) { return d.blend_mode; }, 0},
      {"mod_r", int64_t{300}, 0, 1, [](const DrawOptions& d) { return double(uint32_t(d.tint)); }, 0xFFFFFFFF},
      {"mod_r", int64_t{0x12}, 0, 1, [](const DrawOptions& d) { return double(uint32_t(d.tint)); }, 0xFF12FFFF},
      {"mod_g", int64_t{-5}, 0, 1, [](const DrawOptions& d) { return double(uint32_t(d.tint)); }, 0xFFFF00FF},
      {"mod_b", int64_t{0x34}, 0, 1, [](const DrawOptions& d) { return double(uint32_t(d.tint)); }, 0xFFFFFF34},
  };
  // Both types keep a DrawOptions in their record, and the same properties must act alike on each.
  for (int type : {int(slSprite), int(slMap)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("type " + std::to_string(type) + " " + c.prop + " = " + value_text(c.value));
      Slice* s = make(type);
      DrawOptions& opts = type == slSprite ? rec<SpriteSliceData>(s).drawopts
                                           : rec<MapSliceData>(s).drawopts;
      // Set directly and not through "blending", so the row's property is the only one applied.
      opts.with_blending = c.blending_before;
      set(s, c.prop, c.value);
      EXPECT_EQ(opts.with_blending, c.blending_after);
      if (c.field) {
        EXPECT_DOUBLE_EQ(c.field(opts), c.expected);
      }
    }
  }
  // On a record of its own, indices other than the blending ones do nothing.
  DrawOptions opts;
  DrawOptions_constructor(opts);
  // The value 1 would turn blending on if the index were not checked.
  set_drawopts_prop_from_node(propX, opts, node(int64_t{1}));
  EXPECT_EQ(opts.with_blending, 0);
}

// ---- Keyframe tracks ------------------------------------------------------------------

class KeyframeTest : public SlicePropsTest {
 protected:
  // A track of `key` with keyframes (time, value).
  Reload::Node* track(const std::string& key, const std::vector<std::pair<int, Value>>& frames) {
    // Builds the layout that apply_slice_keyframes reads: a "key" child naming the property, then
    // "keyframe" children whose own content is the time and whose "value" child holds the value.
    // The times must be given in rising order; equal ones are allowed.
    Reload::Node* t = Reload::createnode(doc, "tween");
    Reload::appendchildnode(t, "key", key);
    for (const auto& [time, value] : frames) {
      Reload::Node* k = Reload::appendchildnode_int(t, "keyframe", time);
      Reload::Node* v = node(value);
      Reload::addchild(k, v);
    }
    return t;
  }
};

// Within a pair the value follows the share of time elapsed: at 40 it is 10 + 0.4 * (20 - 10) =
// 14, and at 200, halfway from 100 to 300, it is 30. Integer and floating keyframes can be mixed
// in one track.
TEST_F(KeyframeTest, ATrackBlendsBetweenTheKeyframesAroundTheTime) {
  Reload::Node* t = track("x", {{0, int64_t{10}}, {100, int64_t{20}}, {300, 40.0}});
  struct {
    int time;
    // The expected return value. It is also false before the first keyframe, although a value is
    // applied there.
    bool running;
    int x;
  } cases[] = {
      {-5, false, 10},   // before the start: the first value
      {0, true, 10},   {40, true, 14}, {100, true, 20},   // on a keyframe: its value
      {200, true, 30}, {300, true, 40},
      {301, false, -1},   // past the end: nothing applied
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("time " + std::to_string(c.time));
    Slice* s = make(slContainer);
    // No keyframe yields -1, so finding it afterwards proves that nothing was applied.
    s->X = -1;
    EXPECT_EQ(apply_slice_keyframes(s, t, c.time), c.running);
    EXPECT_EQ(s->X, c.x);
  }
}

TEST_F(KeyframeTest, ShortTracksAndEqualTimes) {
  Slice* s = make(slContainer);
  // A track without keyframes returns false and leaves the slice as it was.
  EXPECT_FALSE(apply_slice_keyframes(s, track("x", {}), 0));
  EXPECT_EQ(s->X, 0);

  // One keyframe holds its value at any time, and is not a running track.
  for (int time : {-10, 50, 1000}) {
    // Reset for each time, or the 7 from the previous pass would hide a call that applied nothing.
    s->X = 0;
    EXPECT_FALSE(apply_slice_keyframes(s, track("x", {{50, int64_t{7}}}), time));
    EXPECT_EQ(s->X, 7) << time;
  }
  // Two keyframes at one time: the first of them, not a division by zero.
  Reload::Node* step = track("x", {{100, int64_t{5}}, {100, int64_t{9}}});
  // Time 100 is both the start and the end of this track and still counts as running; 101 is past
  // the end.
  EXPECT_TRUE(apply_slice_keyframes(s, step, 100));
  EXPECT_EQ(s->X, 5);
  EXPECT_FALSE(apply_slice_keyframes(s, step, 101));

  // Times at the ends of the 64-bit range blend without overflow.
  Reload::Node* wide = track("x", {});
  // The inner call returns the new keyframe, and the outer one hangs the value under it. Raw
  // integers are used because track() takes the time as an int.
  Reload::appendchildnode_int(Reload::appendchildnode_int(wide, "keyframe", INT64_MIN), "value", 100);
  Reload::appendchildnode_int(Reload::appendchildnode_int(wide, "keyframe", INT64_MAX), "value", 0);
  // The distance between the two times is 2^64 - 1, which does not fit a signed 64-bit integer.
  // Time 0 lies halfway along it, so the value is halfway from 100 to 0.
  EXPECT_TRUE(apply_slice_keyframes(s, wide, 0));
  EXPECT_EQ(s->X, 50);

  // The property name comes from "key".
  Reload::Node* y = track("y", {{0, int64_t{0}}, {10, int64_t{100}}});
  EXPECT_TRUE(apply_slice_keyframes(s, y, 5));
  EXPECT_EQ(s->Y, 50);
}

// Text is blended by edits, not by numbers: the share of time elapsed decides how many of the
// deletions and insertions have been carried out.
TEST_F(KeyframeTest, TextTracksEraseBackToTheCommonPrefixThenType) {
  Slice* s = make(slText);
  Reload::Node* t = track("s", {{0, std::string("cat")}, {100, std::string("cow")}});
  // "cat" -> "c" -> "cow": 2 deletions and 2 insertions.
  std::vector<std::string> seen;
  for (int time : {0, 50, 100}) {
    apply_slice_keyframes(s, t, time);
    seen.push_back(rec<TextSliceData>(s).s);
  }
  EXPECT_EQ(seen.front(), "cat");
  // Halfway is around the turn from deleting to typing. The checks ask just for the common prefix
  // and fewer than three characters, without fixing the exact step.
  EXPECT_EQ(seen[1].substr(0, 1), "c");
  EXPECT_LT(seen[1].size(), 3u);
  EXPECT_EQ(seen.back(), "cow");
}

// The blended number is rounded to an integer before the range check, so a value between two valid
// keyframes is judged by itself.
TEST_F(KeyframeTest, InterpolatedValuesGoThroughTheSameRangeChecks) {
  // Halfway between 0 and 6 is 3, out of range for an alignment: ignored.
  Slice* s = make(slContainer);
  Reload::Node* a = node(int64_t{0});
  Reload::Node* b = node(int64_t{6});
  set_slice_prop_interpolated(s, "alignh", 0.5, a, b);
  EXPECT_EQ(s->AlignHoriz, 0);
  set_slice_prop_interpolated(s, "alignh", 0.25, a, b);   // 1.5 reads as 2
  EXPECT_EQ(s->AlignHoriz, 2);
  // A share of 1.0 gives exactly the second value.
  set_slice_prop_interpolated(s, "w", 1.0, a, b);
  EXPECT_EQ(s->Width, 6);
}

// ---- Through the animation player -------------------------------------------------------

TEST_F(SlicePropsTest, AnimationSetPropAndTweenOperationsReachTheSlice) {
  // Installs the functions through which the player reaches its owner; the operations below have
  // to go through them to change the slice.
  set_animation_owner_ops();
  // The argument is the length of a tick in milliseconds, as the tween shows by moving on 55 ms
  // with each tick.
  set_animation_framerate(55);
  Slice* s = make(slRectangle);
  s->AnimSet = animationset_new("test");
  Animation* anim = s->AnimSet->new_animation("go", "");
  // An operation node carries the property name in "key" and the new value in "value". Both
  // operations take no time, so they run within the same tick.
  Reload::Node* setx = anim->append(animOpSetProp);
  Reload::appendchildnode(setx, "key", "x");
  Reload::appendchildnode_int(setx, "value", 42);
  Reload::Node* setcol = anim->append(animOpSetProp);
  Reload::appendchildnode(setcol, "key", "col");
  Reload::appendchildnode_int(setcol, "value", 9);
  // Waits exactly one tick, which ends the first tick before the tween and lets the test check the
  // two properties by themselves.
  Reload::appendchildnode_int(anim->append(animOpWait), "ms", 55);
  Reload::Node* tween = anim->append(animOpTween);
  Reload::appendchildnode(tween, "key", "y");
  Reload::Node* k0 = Reload::appendchildnode_int(tween, "keyframe", 0);
  Reload::appendchildnode_int(k0, "value", 0);
  Reload::Node* k1 = Reload::appendchildnode_int(tween, "keyframe", 110);
  Reload::appendchildnode_int(k1, "value", 20);

  AnimationState* state = get_slice_animstate(s);
  // Asserted, not just expected, because the state is used on the next line.
  ASSERT_NE(state, nullptr);
  state->start(anim, 0);
  std::vector<int> ys;
  EXPECT_TRUE(state->tick());   // both setprops, then the wait
  EXPECT_EQ(s->X, 42);
  EXPECT_EQ(rec<RectangleSliceData>(s).fgcol, 9);
  for (int i = 0; i < 4; ++i) {
    // The return value is not looked at, because the animation ends during the last of these four
    // ticks.
    state->tick();
    ys.push_back(s->Y);
  }
  // The wait ends, then the tween runs at 0, 55 and 110 ms and ends after.
  EXPECT_EQ(ys, (std::vector<int>{0, 10, 20, 20}));
  // The fourth tick finds the tween past its last keyframe: Y keeps its 20 and the player has
  // nothing left to play.
  EXPECT_EQ(state->anim, nullptr);
}

}  // namespace
