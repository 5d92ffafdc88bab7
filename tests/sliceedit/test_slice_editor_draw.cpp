// What the editor draws: the rows over the slices, and each hide mode
// taking away its part.
#include <gtest/gtest.h>

#include "core/needs_game.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "gfx/colormatch.h"
#include "slices/slice_layout.h"
#include "slices/types/rectangle_slice.h"
#include "support/log_capture.h"

namespace {

class EditorDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_screen_keymap();
    root = make_root();
    // A solid block of colour 77 under the rows' area and one far right.
    for (int x : {0, 250}) {
      Slice* block = add_child(root, slRectangle, x, 0, 60, 60);
      RectangleSliceData* d = GetRectangleSliceData(block);
      d->bgcol = 77;
      d->fgcol = 77;
      d->border = -2;
    }
    state.editor_root = create_editor_root_slice(true, false);
    SetSliceParent(root, state.editor_root);
    slice_editor_begin(state, root, nullptr);
    input_tick({});
    slice_editor_tick(state, root);
  }
  void TearDown() override {
    slice_editor_end(state);
    OrphanSlice(root);
    DeleteSlice(&root, 0);
    DeleteSlice(&state.editor_root, 0);
  }
  // Pixels of colour c in the rectangle.
  int count(int c, int x0, int y0, int w, int h) {
    Frame* f = vpage_frame(vpage);
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += f->image[y * f->pitch + x] == c;
    return n;
  }
  int drawn_with(int mode, int c, int x0, int y0, int w, int h) {
    state.hide_mode = mode;
    slice_editor_draw(state, root, vpage);
    return count(c, x0, y0, w, h);
  }

  LogCapture log;
  TestScreen screen;
  PromptScript prompts;
  SliceEditState state;
  Slice* root = nullptr;
};

TEST_F(EditorDraw, EachHideModeTakesAwayItsPart) {
  const int right = drawn_with(0, 77, 270, 10, 30, 30);
  EXPECT_EQ(right, 900) << "the slices are drawn";
  const int under_rows = drawn_with(0, 77, 8, 4, 50, 30);
  EXPECT_LT(under_rows, 1500) << "the rows are drawn over the slices";
  EXPECT_EQ(drawn_with(3, 77, 8, 4, 50, 30), 1500) << "hide menu";
  EXPECT_EQ(drawn_with(2, 77, 270, 10, 30, 30), 0) << "hide slices";
  EXPECT_GT(drawn_with(1, 77, 8, 4, 50, 30), under_rows) << "no backdrop behind the rows";
}

// The tree's root sits 40,20 into the editor root: the picker popup opened
// by a left click at 150,120 in the Pick tool is drawn beside the click,
// not shifted by the root's offset.
TEST_F(EditorDraw, ThePickerPopupSitsWhereItWasOpened) {
  root->X = 40;
  root->Y = 20;
  RefreshSliceTreeScreenPos(state.editor_root);
  test_mouse().x = 150;
  test_mouse().y = 120;
  test_mouse().release = 1;
  input_tick({});
  slice_editor_tick(state, root);
  test_mouse().release = 0;
  ASSERT_EQ(state.popup, 2);
  state.hide_mode = 2;   // the popup alone over the background
  slice_editor_draw(state, root, vpage);
  const int box = nearest_master_color(50, 50, 70);
  EXPECT_GT(count(box, 150, 120, 60, 30), 400) << "the popup's box beside the click";
  EXPECT_EQ(count(box, 100, 90, 40, 20), 0) << "nothing at the click less the root's offset";
  ASSERT_EQ(state.picker.menu.items.size(), 1u) << "only the root lies under the click";
  EXPECT_EQ(reinterpret_cast<Slice*>(state.picker.menu.items[0]->data), root);
}

}  // namespace
