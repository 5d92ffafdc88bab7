// The fix-up after an edit, the mover of XY pairs and the UI colour names.
#include <gtest/gtest.h>

#include <climits>

#include "sliceedit/slice_editor_tools.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"

namespace {

// Checks the helpers behind the editing tools: the fix-up that makes a slice consistent after one
// field was edited, the captions of UI colours, and the mover that changes an XY pair by arrow
// keys or mouse drag. The mover works through pointers to two ints, so the tests can hand it a
// loose pair or a slice's own fields. Its drag state lives in the fixture and carries over from
// one call to the next. The last test joins the parts, letting the mover run the fix-up on a real
// slice.
constexpr int kCtrl = 29, kRight = 77, kShift = 97;

// The mover on a pair that belongs to no slice.
XYFields xy_fields(XYPair& pair) { return {&pair.x, &pair.y}; }

TEST(SliceEditFixup, WidthAndHeightEditsAdjustFillCoverAndSign) {
  struct Case {
    int type;
    uint8_t fill, mode;
    SliceEditField field;
    int size;
    uint8_t want_fill, want_mode;
    int want_size;
  };
  // Editing a size frees that axis from filling. Full fill with an edited width keeps only the
  // vertical part, while a horizontal-only fill has nothing left and is switched off with its mode
  // unchanged. A negative size becomes 0, except on a Line, where the sign is kept.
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
    // The position starts away from zero so that its reset along a filled axis can be seen.
    s->X = s->Y = 3;
    // Covering starts on both axes; the edited one must be dropped, so a width edit leaves only
    // the vertical cover.
    s->CoverChildren = coverFull;
    // This refers to the edited field itself, so the check after the fix-up reads the corrected
    // value and not the one put in.
    int32_t& size = c.field == editedWidth ? s->Width : s->Height;
    size = c.size;
    slice_edit_fixup(s, c.field);
    EXPECT_EQ(s->Fill, c.want_fill);
    EXPECT_EQ(s->FillMode, c.want_mode);
    EXPECT_EQ(size, c.want_size);
    EXPECT_EQ(s->CoverChildren, c.field == editedWidth ? coverVert : coverHoriz);
    if (c.fill) {
      EXPECT_EQ(c.field == editedWidth ? s->X : s->Y, 0);
    }
    DeleteSlice(&s, 0);
  }
}

TEST(SliceEditFixup, CoverIsCutToWhatTheTypeAllows) {
  Slice* grid = NewSliceByType(slGrid);
  grid->CoverChildren = coverFull;
  slice_edit_fixup(grid, editedCover);
  // Masking out the legal modes leaves just the forbidden bits, which must be none.
  EXPECT_EQ(grid->CoverChildren & ~SliceLegalCoverModes(grid), 0);
  DeleteSlice(&grid, 0);
}

TEST(UiColorCaption, NamesAndOutOfRangeNumbers) {
  EXPECT_EQ(ui_color_caption(0), "Background");
  EXPECT_EQ(ui_color_caption(13), "Text");
  EXPECT_EQ(ui_color_caption(59), "Equip: Disabled slot background");
  // The captions end at number 59, so 60 and -1 test both edges of the range; the number itself is
  // shown there.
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
  const XYFields alt_fields = xy_fields(alt);
  input_tick({}, "");
  input_hold({kCtrl});
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, xy_fields(pos), &alt_fields, nullptr, ants, ""));
  test_mouse().buttons = 1;
  // This is the tick of the press: the pointer is still at the start of the click, so nothing has
  // moved yet, but Ctrl is down and decides which pair the drag will change.
  test_mouse().clicks = 1;
  test_mouse().x = test_mouse().clickstart_x = 100;
  test_mouse().y = test_mouse().clickstart_y = 100;
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, xy_fields(pos), &alt_fields, nullptr, ants, ""));
  input_tick({});   // Ctrl let go during the drag
  test_mouse().clicks = 0;
  test_mouse().dragging = 1;
  // The pointer is now 7 right of and 2 above where the press began, so alt goes from 50,50 to
  // 57,48 and pos stays as it was.
  test_mouse().x = 107;
  test_mouse().y = 98;
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, xy_fields(pos), &alt_fields, nullptr, ants, ""));
  EXPECT_EQ(alt.x, 57);
  EXPECT_EQ(alt.y, 48);
  EXPECT_EQ(pos.x, 10);
  // The mouse record is shared between tests, so it is put back to its defaults.
  test_mouse() = MouseInfo{};
}

TEST_F(DragXY, ARightClickLeavesAndKeepsTheChanges) {
  XYPair pos{0, 0};
  input_tick({kRight, kShift});
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, xy_fields(pos), nullptr, nullptr, ants, ""));
  EXPECT_EQ(pos.x, 10);
  input_tick({});
  // The value 2 stands for the right button here, where 1 was the left one. The mover returns
  // false, and the ten steps already made remain.
  test_mouse().clicks = 2;
  EXPECT_FALSE(slice_editor_drag_xy_tick(drag, xy_fields(pos), nullptr, nullptr, ants, ""));
  EXPECT_EQ(pos.x, 10);
  test_mouse() = MouseInfo{};
}

TEST_F(DragXY, SumsStayWithin32Bits) {
  // Only 3 below the largest value, x cannot take the step of 10 and has to stop at the limit
  // instead of wrapping round.
  XYPair pos{INT32_MAX - 3, INT32_MIN + 1};
  input_tick({kRight, kShift});
  slice_editor_drag_xy_tick(drag, xy_fields(pos), nullptr, nullptr, ants, "");
  EXPECT_EQ(pos.x, INT32_MAX);
  // Cleared so that the limit found at the end can only come from the drag and not be left over
  // from the key step.
  pos.x = 0;
  test_mouse().buttons = 1;
  test_mouse().dragging = 1;
  // The drag spans 4000000000 pixels, more than 32 bits can hold, so both the difference and the
  // sum with the remembered start need care.
  test_mouse().clickstart_x = -2000000000;
  test_mouse().x = 2000000000;
  drag.remembered = XYPair{INT32_MAX - 5, 0};
  input_tick({});
  test_mouse().buttons = 1;
  slice_editor_drag_xy_tick(drag, xy_fields(pos), nullptr, nullptr, ants, "");
  EXPECT_EQ(pos.x, INT32_MAX);
  test_mouse() = MouseInfo{};
}

// The detail editor hands the mover the slice's own fields: the slice moves
// on the tick the key is read, and Ctrl in the position mover reaches the
// real size, where the fix-up keeps it non-negative and adjusts the fill.
TEST_F(DragXY, TheSliceItselfMovesAndCtrlFixesItsRealSize) {
  Slice* s = NewSliceByType(slRectangle);
  s->X = 4;
  s->Width = 2;
  s->Height = 3;
  s->Fill = 1;
  s->FillMode = sliceFillFull;
  const XYFields pos = slice_position_fields(s), size = slice_size_fields(s);
  input_tick({kRight});
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, pos, &size, s, ants, ""));
  EXPECT_EQ(s->X, 5) << "moved on the first tick";
  // Ctrl is also a use key, which leaves the mover when newly pressed: it
  // is held from before, as when it opened the mover.
  input_tick({75, kShift});   // Ctrl+Shift+Left: the width, by ten
  input_hold({kCtrl});
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, pos, &size, s, ants, ""));
  // Ten off a width of 2 gives -8, which the fix-up raises to 0. It also cuts the full fill to
  // vertical and sets X, which had reached 5, back to 0.
  EXPECT_EQ(s->Width, 0);
  EXPECT_EQ(s->FillMode, sliceFillVert);
  EXPECT_EQ(s->X, 0);
  input_tick({72, kShift});   // Up: the height
  input_hold({kCtrl});
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, pos, &size, s, ants, ""));
  // The height goes from 3 to -7 and is raised to 0. Only the vertical fill was left, and editing
  // the height takes that away too.
  EXPECT_EQ(s->Height, 0);
  EXPECT_EQ(s->Fill, 0) << "the vertical-only fill is turned off";
  DeleteSlice(&s, 0);

  Slice* line = NewSliceByType(slLine);
  line->Width = 0;
  const XYFields lpos = slice_position_fields(line), lsize = slice_size_fields(line);
  // One step left from a width of 0 must end below zero, because a Line uses the sign of its size.
  input_tick({75});
  input_hold({kCtrl});
  ASSERT_TRUE(slice_editor_drag_xy_tick(drag, lpos, &lsize, line, ants, ""));
  EXPECT_LT(line->Width, 0) << "a Line keeps a negative width";
  DeleteSlice(&line, 0);
}

}  // namespace
