// The detail editor's own loop on the headless back end: Tab, leaving and
// the remembered row.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/array_convert.h"
#include "core/needs_gamedata.h"
#include "gfx/colormatch.h"
#include "sliceedit/extra_data_edit.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

constexpr int kEsc = 1, kTab = 15, kDown = 80;

class DetailLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_screen_keymap();
    root = make_root();
    slice = add_child(root, slRectangle, 1, 1, 10, 10);
    state.editor_root = root;
    slice_detail_remembered_row = 0;
  }
  void TearDown() override { DeleteSlice(&root, 0); }
  bool all(int32_t value) {
    return std::all_of(std::begin(state.section_expanded), std::end(state.section_expanded),
                       [value](int32_t f) { return f == value; });
  }
  LogCapture log;
  TestScreen screen{300};
  PromptScript prompts;
  SliceEditState state;
  Slice* root = nullptr;
  Slice* slice = nullptr;
};

TEST_F(DetailLoop, TabOpensEverySectionOrClosesThemAll) {
  headless_queue_idle(2);
  headless_queue_press(kTab);
  headless_queue_press(kEsc);
  ASSERT_NO_THROW(slice_edit_detail(state, root, slice));
  EXPECT_TRUE(all(-1)) << "all closed: Tab opens all eleven";
  state.section_expanded[secPadding] = 0;
  headless_queue_idle(2);
  headless_queue_press(kTab);
  headless_queue_press(kEsc);
  ASSERT_NO_THROW(slice_edit_detail(state, root, slice));
  EXPECT_TRUE(all(0)) << "any open: Tab closes all";
}

TEST_F(DetailLoop, ReopeningStartsOnTheRowItWasLeftOn) {
  headless_queue_idle(2);
  headless_queue_press(kDown);
  headless_queue_press(kDown);
  headless_queue_press(kEsc);
  ASSERT_NO_THROW(slice_edit_detail(state, root, slice));
  EXPECT_EQ(slice_detail_remembered_row, 2);
  headless_queue_idle(2);
  headless_queue_press(kEsc);
  ASSERT_NO_THROW(slice_edit_detail(state, root, slice));
  EXPECT_EQ(slice_detail_remembered_row, 2);
  EXPECT_EQ(headless_queued_steps(), 0);
}

// The full-screen extra data editor: Alt held with "5" typed puts the cursor
// on entry 5 and shows that index on its green background; the hint at the
// bottom is in "Disabled menu item".
TEST(ExtraDataEditor, AltTypedIndexStandsOutAndTheHintIsDisabledColour) {
  LogCapture log;
  TestScreen screen{300};
  PromptScript prompts;
  TypedArray extra = nullptr;
  resize_extra(&extra, 8);
  constexpr int kLeftAlt = 56, kFive = 6;
  headless_queue_idle(2);
  headless_queue_step({{kLeftAlt, true}});
  headless_queue_press(kFive);
  headless_queue_idle(2);
  headless_queue_press(kEsc);   // Alt still held: the last page shows the index
  ASSERT_NO_THROW(edit_extra_data(&extra));
  const HeadlessPage& page = headless_last_page();
  ASSERT_EQ(page.width, 320);
  const int green = nearest_master_color(120, 255, 0);
  int green_px = 0, top = page.height, bottom = -1, right = -1;
  int hint_disabled = 0, hint_selected = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const int c = page.pixels8[y * page.width + x];
      if (c == green) {
        ++green_px;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        right = std::max(right, x);
      }
      if (y >= page.height - 10) {
        hint_disabled += c == uilook[2];
        hint_selected += c == uilook[3];
      }
    }
  }
  EXPECT_GT(green_px, 20);
  // Row 7 of the list (entry 5 after "Previous Menu" and "Length: "), in the
  // two characters of the index.
  EXPECT_GE(top, 4 + 7 * 9 - 1);
  EXPECT_LE(bottom, 4 + 8 * 9);
  EXPECT_LT(right, 4 + 2 * 8 + 2);
  EXPECT_GT(hint_disabled, 30);
  EXPECT_EQ(hint_selected, 0);
  array_free(&extra);
}

}  // namespace
