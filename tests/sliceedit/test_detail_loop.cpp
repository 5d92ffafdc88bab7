// The detail editor's own loop on the headless back end: Tab, leaving and
// the remembered row.
#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
