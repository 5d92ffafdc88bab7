// The fix-up after an edit, the mover of XY pairs and the UI colour names.
#include <gtest/gtest.h>

#include <climits>

#include "sliceedit/slice_editor_tools.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"

namespace {

constexpr int kCtrl = 29, kRight = 77, kShift = 97;

TEST(SliceEditFixup, WidthAndHeightEditsAdjustFillCoverAndSign) {
  struct Case {
    int type;
    uint8_t fill, mode;
    SliceEditField field;
    int size;
    uint8_t want_fill, want_mode;
    int want_size;
  };
  for (const Case& c : {
           Case{slContainer, 1, sliceFillFull, editedWidth, 5, 1, sliceFillVert, 5},
           Case{slContainer, 1, sliceFillHoriz, editedWidth, 5, 0, sliceFillHoriz, 5},
           Case{slContainer, 1, sliceFillFull, editedHeight, 5, 1, sliceFillHoriz, 5},
           Case{slContainer, 1, sliceFillVert, editedHeight, 5, 0, sliceFillVert, 5},
           Case{slContainer, 0, 0, editedWidth, -4, 0, 0, 0},
           Case{slLine, 0, 0, editedWidth, -4, 0, 0, -4},
           Case{slLine, 0, 0, editedHeight, -9, 0, 0, -9},
       }) {
    Slice* s = NewSliceByType(c.type);
    s->Fill = c.fill;
    s->FillMode = c.mode;
    s->X = s->Y = 3;
    s->CoverChildren = coverFull;
    int32_t& size = c.field == editedWidth ? s->Width : s->Height;
    size = c.size;
    slice_edit_fixup(s, c.field);
    EXPECT_EQ(s->Fill, c.want_fill);
    EXPECT_EQ(s->FillMode, c.want_mode);
    EXPECT_EQ(size, c.want_size);
    EXPECT_EQ(s->CoverChildren, c.field == editedWidth ? coverVert : coverHoriz);
    if (c.fill) EXPECT_EQ(c.field == editedWidth ? s->X : s->Y, 0);
    DeleteSlice(&s, 0);
  }
}

TEST(SliceEditFixup, CoverIsCutToWhatTheTypeAllows) {
  Slice* grid = NewSliceByType(slGrid);
  grid->CoverChildren = coverFull;
  slice_edit_fixup(grid, editedCover);
  EXPECT_EQ(grid->CoverChildren & ~SliceLegalCoverModes(grid), 0);
  DeleteSlice(&grid, 0);
}

TEST(UiColorCaption, NamesAndOutOfRangeNumbers) {
  EXPECT_EQ(ui_color_caption(0), "Background");
  EXPECT_EQ(ui_color_caption(13), "Text");
  EXPECT_EQ(ui_color_caption(59), "Equip: Disabled slot background");
  EXPECT_EQ(ui_color_caption(60), "60(!?)");
  EXPECT_EQ(ui_color_caption(-1), "-1(!?)");
}

class DragXY : public ::testing::Test {
 protected:
  TestScreen screen;
  PromptScript prompts;
  DragXYState drag;
  int32_t ants = -1;
};

TEST_F(DragXY, CtrlAtThePressMovesTheOtherPairForTheWholeDrag) {
  XYPair pos{10, 10}, alt{50, 50};
  input_tick({}, "");
  input_hold({kCtrl});
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, pos, &alt, nullptr, ants, ""));
  test_mouse().buttons = 1;
  test_mouse().clicks = 1;
  test_mouse().x = test_mouse().clickstart_x = 100;
  test_mouse().y = test_mouse().clickstart_y = 100;
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, pos, &alt, nullptr, ants, ""));
  input_tick({});   // Ctrl let go during the drag
  test_mouse().clicks = 0;
  test_mouse().dragging = 1;
  test_mouse().x = 107;
  test_mouse().y = 98;
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, pos, &alt, nullptr, ants, ""));
  EXPECT_EQ(alt.x, 57);
  EXPECT_EQ(alt.y, 48);
  EXPECT_EQ(pos.x, 10);
  test_mouse() = MouseInfo{};
}

TEST_F(DragXY, ARightClickLeavesAndKeepsTheChanges) {
  XYPair pos{0, 0};
  input_tick({kRight, kShift});
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, pos, nullptr, nullptr, ants, ""));
  EXPECT_EQ(pos.x, 10);
  input_tick({});
  test_mouse().clicks = 2;
  EXPECT_FALSE(slice_editor_drag_xy_tick(drag, pos, nullptr, nullptr, ants, ""));
  EXPECT_EQ(pos.x, 10);
  test_mouse() = MouseInfo{};
}

TEST_F(DragXY, SumsStayWithin32Bits) {
  XYPair pos{INT32_MAX - 3, INT32_MIN + 1};
  input_tick({kRight, kShift});
  slice_editor_drag_xy_tick(drag, pos, nullptr, nullptr, ants, "");
  EXPECT_EQ(pos.x, INT32_MAX);
  pos.x = 0;
  test_mouse().buttons = 1;
  test_mouse().dragging = 1;
  test_mouse().clickstart_x = -2000000000;
  test_mouse().x = 2000000000;
  drag.remembered = XYPair{INT32_MAX - 5, 0};
  input_tick({});
  test_mouse().buttons = 1;
  slice_editor_drag_xy_tick(drag, pos, nullptr, nullptr, ants, "");
  EXPECT_EQ(pos.x, INT32_MAX);
  test_mouse() = MouseInfo{};
}

TEST_F(DragXY, DraggingASizeRunsTheFixUp) {
  Slice* s = NewSliceByType(slRectangle);
  s->Width = 5;
  XYPair& size = *reinterpret_cast<XYPair*>(&s->Width);
  input_tick({75});   // Left
  for (int i = 0; i < 8; ++i) slice_editor_drag_xy_tick(drag, size, nullptr, s, ants, "");
  EXPECT_EQ(s->Width, 0);
  DeleteSlice(&s, 0);
}

}  // namespace
