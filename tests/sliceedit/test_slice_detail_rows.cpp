// The detail editor's rows: which rows a slice has, their captions, kinds
// and bounds, the cursor kept across a rebuild, Tab and the bool editors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "core/needs_gamedata.h"
#include "gfx/colormatch.h"
#include "menus/list_menus.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/layout_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"
#include "support/log_capture.h"

namespace {

// Each test builds a small tree, has slice_edit_detail_rows describe one slice, and examines the
// result. The rows come as parallel lists, so one index gives a row's caption, its rule with kind
// and bounds, and its colour. Most tests change a field of the slice or the editor state and build
// the rows again to see which appear, vanish or change. The later ones also go through the menu
// refresh, the bool editors and the key handler, which add a cursor and key input.
class DetailRows : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_root();
    state.editor_root = root;
    state.lookup_names = {"", "hero"};
    // Every section starts open, since the rows under a closed header are not listed and the
    // caption tests would not find them.
    for (int32_t& f : state.section_expanded) f = -1;
  }
  // Tests hang their slices under root and free none of them singly.
  void TearDown() override { DeleteSlice(&root, 0); }
  // This refills the shared rows member, so its captions, rules and colours belong to the slice
  // asked for last. The returned list is a copy and survives later rebuilds.
  std::vector<std::string> rows_of(Slice* s) {
    slice_edit_detail_rows(rows, state, s);
    return rows.captions;
  }
  // Leading spaces count in the comparison. The call also rebuilds rows, so an index into rows
  // from before it holds only if neither the slice nor the state has changed.
  bool has(Slice* s, const std::string& caption) {
    for (auto& c : rows_of(s))
      if (c == caption) return true;
    return false;
  }
  // The pointer leads into rows.rules, so use it before the next rebuild. It is null when no
  // caption begins with the prefix, so the prefix has to name a row that the slice shows.
  const SliceEditRule* rule(Slice* s, const std::string& prefix) {
    rows_of(s);
    for (size_t i = 0; i < rows.captions.size(); ++i)
      if (rows.captions[i].rfind(prefix, 0) == 0) return &rows.rules[i];
    return nullptr;
  }

  LogCapture log_;
  TestScreen screen;
  SliceEditState state;
  SliceDetailRows rows;
  Slice* root = nullptr;
};

TEST_F(DetailRows, TopRowsAndLookupCaptions) {
  Slice* s = add_child(root, slContainer);
  const auto c = rows_of(s);
  EXPECT_EQ(c[0], "Previous Menu");
  EXPECT_EQ(c[1], "Slice type: Container");
  EXPECT_EQ(c[2], "Lookup code: None");
  EXPECT_EQ(c[3], "Script handle: None");
  EXPECT_EQ(c[4], "[Position/Size]");
  EXPECT_EQ(lookup_code_caption(SL_ROOT, state.lookup_names), "[sl:root]");
  EXPECT_EQ(lookup_code_caption(1, state.lookup_names), "1 sli:hero");
  EXPECT_EQ(lookup_code_caption(3, state.lookup_names), "3 sli: (Unnamed)");
  s->Lookup = SL_ROOT;
  EXPECT_EQ(rule(s, "Lookup code: ")->kind, erNone) << "a special code the kind does not allow";
  // Privilege changes the same row from one that cannot be edited to a lookup editor whose lower
  // bound admits negative codes.
  state.privileged = -1;
  EXPECT_EQ(rule(s, "Lookup code: ")->kind, erLookup);
  EXPECT_EQ(rule(s, "Lookup code: ")->lower, -999999999);
  EXPECT_TRUE(has(s, "Protected: NO"));
  state.privileged = 0;
  // Without privilege a protected slice still gets a row, but as a bare "Protected" with no value
  // to toggle.
  s->Protect = 1;
  EXPECT_TRUE(has(s, "Protected"));
}

TEST_F(DetailRows, FillingParentDropsPositionAndAlignmentRows) {
  Slice* s = add_child(root, slContainer);
  EXPECT_TRUE(has(s, " X: 0"));
  EXPECT_TRUE(has(s, " Align horiz. to: Left"));
  s->Fill = 1;
  s->FillMode = sliceFillFull;
  EXPECT_FALSE(has(s, " X: 0"));
  EXPECT_FALSE(has(s, " Y: 0"));
  EXPECT_TRUE(has(s, " (Fill Parent ignores alignment)"));
  EXPECT_FALSE(has(s, " Align horiz. to: Left"));
  // Filling one axis takes away the rows of that axis alone: X and the horizontal alignment go,
  // while Y and the vertical alignment remain.
  s->FillMode = sliceFillHoriz;
  EXPECT_FALSE(has(s, " X: 0"));
  EXPECT_TRUE(has(s, " Y: 0"));
  EXPECT_TRUE(has(s, " Align vert.  to: Top"));
  EXPECT_FALSE(has(s, " Align horiz. to: Left"));
  EXPECT_TRUE(has(s, "  Fill type: Horizontal"));
}

TEST_F(DetailRows, LayoutChildrenIgnoreAlignment) {
  Slice* layout = add_child(root, slLayout);
  Slice* s = add_child(layout, slContainer);
  const auto c = rows_of(s);
  const auto at = std::find(c.begin(), c.end(), "[Alignment]");
  ASSERT_NE(at, c.end());
  // The note stands in place of all the alignment rows, since the next header follows it directly.
  EXPECT_EQ(*(at + 1), " (Layout children ignore alignment)");
  EXPECT_EQ(*(at + 2), "[Padding]");
}

TEST_F(DetailRows, LineSizesGoNegativeOthersStopAtZero) {
  Slice* line = add_child(root, slLine);
  Slice* box = add_child(root, slRectangle);
  EXPECT_EQ(rule(line, " Width: ")->lower, -9999);
  EXPECT_EQ(rule(line, " Height: ")->lower, -9999);
  EXPECT_EQ(rule(box, " Width: ")->lower, 0);
  EXPECT_EQ(rule(box, " Width: ")->upper, 9999);
}

TEST_F(DetailRows, ColourCaptions) {
  // The second argument is the text for colour 0. Known negative values are shown by name, while
  // numbers outside the accepted range, such as 300 and -61, are shown with "(!?)".
  EXPECT_EQ(color_value_text(0, "Default"), "Default");
  EXPECT_EQ(color_value_text(17, "0"), "17");
  EXPECT_EQ(color_value_text(-1, "0"), "Background");
  EXPECT_EQ(color_value_text(-14, "0"), "Text");
  EXPECT_EQ(color_value_text(300, "0"), "300(!?)");
  EXPECT_EQ(color_value_text(-61, "0"), "-61(!?)");
  Slice* text = add_child(root, slText);
  EXPECT_TRUE(has(text, " Color: Default"));
  EXPECT_TRUE(has(text, " Background color: Transparent"));
  // An outlined text has no background colour row, so the caption found just above must be gone.
  GetTextSliceData(text)->outline = -1;
  EXPECT_FALSE(has(text, " Background color: Transparent"));
  Slice* ellipse = add_child(root, slEllipse);
  EXPECT_TRUE(has(ellipse, " Fill color: Transparent"));
}

TEST_F(DetailRows, DissolveDefaultLengthAndPanelAxis) {
  // The size is chosen for the default length below: (100 + 30) / 10 = 13 ticks.
  Slice* sprite = add_child(root, slSprite, 0, 0, 100, 30);
  SpriteSliceData* d = GetSpriteSliceData(sprite);
  d->spritetype = -1;   // no image to size the slice
  d->dissolving = true;
  d->d_time = -1;
  EXPECT_TRUE(has(sprite, "  Over num. ticks: Default (W+H)/10=13")) << ::testing::PrintToString(rows_of(sprite));
  // 17 is the last type with a name, and 18 shows that a number past the end is printed instead of
  // being looked up.
  EXPECT_EQ(dissolve_type_name(17), "Blip");
  EXPECT_EQ(dissolve_type_name(18), "18 Invalid!");
  Slice* panel = add_child(root, slPanel);
  EXPECT_TRUE(has(panel, " Primary width: Fixed:"));
  // The flag turns the panel's main axis, so the same row speaks of height instead of width.
  GetPanelSliceData(panel)->vertical = -1;
  const auto c = rows_of(panel);
  EXPECT_TRUE(has(panel, " Primary height: Fixed:"));
  bool percent_height = false;
  // A search inside the caption, because the percentage comes before the words.
  for (auto& caption : c) percent_height |= caption.find(" of panel height") != std::string::npos;
  EXPECT_TRUE(percent_height);
}

TEST_F(DetailRows, LayoutJustificationRows) {
  Slice* layout = add_child(root, slLayout);
  EXPECT_TRUE(has(layout, " Within-row padding: 0"));
  EXPECT_FALSE(has(layout, " Justify last row: NO"));
  // Once rows are justified the padding is a lower limit and no longer a fixed distance, so its
  // caption changes and the choice for the last row appears.
  GetLayoutSliceData(layout)->justified = -1;
  EXPECT_TRUE(has(layout, " Minimum within-row padding: 0"));
  EXPECT_TRUE(has(layout, " Justify last row: NO"));
}

TEST_F(DetailRows, HeadersToggleTheirSectionsAndCollapsedHidesRows) {
  Slice* s = add_child(root, slRectangle);
  for (int32_t& f : state.section_expanded) f = 0;
  const auto c = rows_of(s);
  // With the sections closed, four top rows and eleven headers are left. The list also fixes their
  // order and puts the first header at index 4.
  EXPECT_EQ(c, (std::vector<std::string>{"Previous Menu", "Slice type: Rectangle", "Lookup code: None",
                                         "Script handle: None", "[Position/Size]",
                                         "[Rectangle settings]", "[Visibility]", "[Alignment]",
                                         "[Padding]", "[Sorting]", "[Movement]", "[Animation]",
                                         "[Metadata]", "[Context Data]", "[Extra Data]"}));
  const SliceEditRule& header = rows.rules[4];
  EXPECT_EQ(header.kind, erBool);
  // The header's rule points straight at the section's flag in the editor state, so flipping the
  // row as a bool opens or closes the section. The state must outlive the rows.
  EXPECT_EQ(header.value, &state.section_expanded[secPositionSize]);
  EXPECT_EQ(rows.colours[4], nearest_master_color(232, 232, 232));
}

TEST_F(DetailRows, TheCursorFollowsItsCaptionUpToTheColon) {
  Slice* s = add_child(root, slContainer);
  std::vector<BasicMenuItem> items;
  MenuState ms;
  MenuOptions opts;
  slice_edit_detail_refresh(items, state, ms, opts, s, rows);
  int fill_row = -1;
  // The row number is searched for here rather than written down, so rows added above it do not
  // break the test.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].text == " Fill parent: NO") fill_row = static_cast<int>(i);
  ASSERT_GE(fill_row, 0);
  ms.pt = fill_row;
  s->Fill = 1;   // removes " X: " and " Y: " above it
  slice_edit_detail_refresh(items, state, ms, opts, s, rows);
  // The value after the colon changed from NO to YES and the row moved up, so neither the full
  // text nor the old number would have found it. The part before the colon does.
  EXPECT_EQ(items[ms.pt].text, " Fill parent: YES");
  // A header has no ":": the cursor keeps its row number.
  ms.pt = 4;
  state.section_expanded[secPositionSize] = 0;
  slice_edit_detail_refresh(items, state, ms, opts, s, rows);
  EXPECT_EQ(ms.pt, 4);
  EXPECT_EQ(items[4].text, "[Position/Size]");
}

TEST_F(DetailRows, BoolEditorsRepairAndFlip) {
  MenuState ms;
  // 5 is neither of the two bool values, 0 and -1. The first call has no key and mends it to -1
  // with a log line, yet returns false because the user changed nothing.
  int32_t value = 5;
  LogCapture log;
  input_tick({});
  EXPECT_FALSE(boolgrabber(value, ms));
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(log.contains("boolgrabber: fixed badness"));
  input_tick({57});
  // The key flips -1 to 0, and this time the call returns true and asks the menu for an update.
  EXPECT_TRUE(boolgrabber(value, ms));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ms.need_update, -1);
  uint8_t flag = 1;
  // The key of the same tick still counts here. This variant works on a byte that holds 1 for
  // true.
  EXPECT_TRUE(byte_boolgrabber(flag, ms));
  EXPECT_EQ(flag, 0);
}

TEST_F(DetailRows, DeleteOnAClampRowResetsIt) {
  Slice* s = add_child(root, slContainer);
  s->ClampHoriz = 3;
  MenuState ms;
  rows_of(s);
  // The cursor is set from the caption because the key handler acts on the rule of the row it
  // stands on.
  for (size_t i = 0; i < rows.captions.size(); ++i)
    if (rows.captions[i].rfind(" Clamp horiz.: ", 0) == 0) ms.pt = static_cast<int32_t>(i);
  EXPECT_EQ(rows.captions[ms.pt], " Clamp horiz.: to Both");
  EXPECT_TRUE(has(s, " Clamp to: Parent"));
  rows_of(s);
  input_tick({83});
  EXPECT_TRUE(slice_edit_detail_keys(state, ms, s, rows.rules, false));
  // The reset value is 1, not 0: that is the one shown as "NO", and with it the " Clamp to:" row
  // goes away.
  EXPECT_EQ(s->ClampHoriz, 1);
  EXPECT_TRUE(has(s, " Clamp horiz.: NO"));
  EXPECT_FALSE(has(s, " Clamp to: Parent"));
}

}  // namespace
