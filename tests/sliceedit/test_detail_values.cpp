// Typing into the detail editor's rows: percentages through the shared
// floating-point field, texts through the full-screen multi-line editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numformat.h"
#include "menus/list_menus.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"
#include "support/core_state_hooks.h"
#include "support/log_capture.h"

namespace {

constexpr int kBackspace = 14, kAnyEnter = 120, kRight = 77;

class DetailValues : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    reset_value_grabber_state();
    root = make_root();
    state.editor_root = root;
    for (int32_t& f : state.section_expanded) f = -1;
  }
  void TearDown() override {
    ms.pt = 0;   // off every row: the typing is forgotten
    input_tick({});
    slice_edit_detail_keys(state, ms, root, rows.rules, true);
    DeleteSlice(&root, 0);
  }
  // The caption of the row holding part, with the cursor put on it; "" when none.
  std::string row(Slice* s, const std::string& part) {
    slice_edit_detail_rows(rows, state, s);
    for (size_t i = 0; i < rows.captions.size(); ++i) {
      if (rows.captions[i].find(part) != std::string::npos) {
        ms.pt = static_cast<int32_t>(i);
        return rows.captions[i];
      }
    }
    return "";
  }
  bool keys(Slice* s, std::initializer_list<int> pressed, const std::string& typed = "",
            bool moved = false) {
    input_tick(pressed, typed);
    ms.need_update = 0;
    return slice_edit_detail_keys(state, ms, s, rows.rules, moved);
  }

  LogCapture log;
  TestScreen screen{300};
  PromptScript prompts;
  SliceEditState state;
  SliceDetailRows rows;
  MenuState ms;
  Slice* root = nullptr;
};

// The panel's share is typed as a percentage: the caption shows what is
// being typed ("25." while the decimal is still to come) and the value the
// fraction; off the row the caption shows the value again.
TEST_F(DetailValues, APanelPercentageIsTypedAndShownAsTyped) {
  Slice* s = NewPanelSlice(root, PanelSliceData{});
  PanelSliceData* d = GetPanelSliceData(s);
  ASSERT_EQ(row(s, " of panel "), "  50% of panel width");
  EXPECT_TRUE(keys(s, {kBackspace}));
  EXPECT_TRUE(keys(s, {kBackspace}));
  EXPECT_DOUBLE_EQ(d->percent, 0.0);
  EXPECT_TRUE(keys(s, {}, "25"));
  EXPECT_DOUBLE_EQ(d->percent, 0.25);
  EXPECT_EQ(row(s, " of panel "), "  25% of panel width");

  EXPECT_FALSE(keys(s, {}, ".")) << "the value did not change";
  EXPECT_NE(ms.need_update, 0) << "but the caption must be redrawn";
  EXPECT_EQ(row(s, " of panel "), "  25.% of panel width");
  EXPECT_TRUE(keys(s, {}, "5"));
  EXPECT_DOUBLE_EQ(d->percent, 0.255);

  // Right steps by the last typed decimal: one tenth of a percent.
  EXPECT_TRUE(keys(s, {kRight}));
  EXPECT_NEAR(d->percent, 0.256, 1e-12);
  EXPECT_EQ(row(s, " of panel "), "  25.6% of panel width");

  EXPECT_FALSE(keys(s, {}, "0")) << "a trailing zero keeps the value";
  EXPECT_EQ(row(s, " of panel "), "  25.60% of panel width");
  ms.pt = 0;   // the cursor leaves the row
  keys(s, {}, "", true);
  EXPECT_EQ(row(s, " of panel "), "  25.6% of panel width") << "the typing is forgotten";
  EXPECT_NEAR(d->percent, 0.256, 1e-12);
}

// A single-precision percentage (the privileged zoom) goes through the
// same field, its limits -2000%..2000% a factor of -20..20.
TEST_F(DetailValues, TheZoomIsTypedAsASinglePercentage) {
  state.privileged = -1;
  Slice* s = add_child(root, slSprite);
  ChangeSpriteSlice(s, 0);
  SpriteSliceData* d = GetSpriteSliceData(s);
  ASSERT_EQ(row(s, " Zoom: "), " Zoom: 100%");
  for (int i = 0; i < 3; ++i) keys(s, {kBackspace});
  EXPECT_TRUE(keys(s, {}, "1500"));
  EXPECT_FLOAT_EQ(d->zoom, 15.0f);
  EXPECT_EQ(row(s, " Zoom: "), " Zoom: 1500%");
}

// Any-Enter on a text row opens the multi-line editor on the text with the
// row's help key; whatever it returns counts as a change. Typing still
// appends on the row itself.
TEST_F(DetailValues, AnyEnterEditsATextOnManyLines) {
  TextSliceData td;
  td.s = "one";
  Slice* s = NewTextSlice(root, td);
  TextSliceData* d = GetTextSliceData(s);
  ASSERT_EQ(row(s, " Text: "), " Text: one");
  prompts->multiline_answers = {"one\ntwo"};
  EXPECT_TRUE(keys(s, {kAnyEnter}));
  EXPECT_EQ(d->s, "one\ntwo");
  EXPECT_TRUE(keys(s, {kAnyEnter})) << "left unchanged, still a change";
  EXPECT_EQ(d->s, "one\ntwo");
  EXPECT_EQ(prompts->multiline_texts, (std::vector<std::string>{"one", "one\ntwo"}));
  EXPECT_EQ(prompts->multiline_help_keys,
            (std::vector<std::string>{"sliceedit_text_multiline", "sliceedit_text_multiline"}));

  EXPECT_TRUE(keys(s, {}, "!"));
  EXPECT_EQ(d->s, "one\ntwo!");
  EXPECT_EQ(prompts->multiline_texts.size(), 2u);
}

}  // namespace
