// The slice editor's settings and tools menu and the slice-type choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/shared_misc.h"
#include "core/needs_backends.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_menus.h"
#include "sliceedit/slice_editor_settings.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "support/headless_backend.h"

namespace {

// The tests build the settings menu over a hand-made editor state and look at its captions, or
// move its cursor and press a key to see what a row does. The state has two lines, a slice row and
// a settings row, and the editor's own cursor decides which of them the menu is opened on. Changes
// are read back from the state and from the root slice. The last test covers the slice-type
// choice, with its prompt answered from a script.
constexpr int kSpace = 57;

class SettingsMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    root = make_root({slRectangle});
    SliceEditLine line;
    line.slice = root;
    line.kind = slEditLineSlice;
    state.lines.push_back(line);
    SliceEditLine menu_row;
    menu_row.kind = slEditLineSettings;
    state.lines.push_back(menu_row);
    state.editor_root = root;
    state.lookup_names = {""};
  }
  void TearDown() override {
    // The colour depth of the pages outlives the fixture, so a test that switched it must hand the
    // next one 8-bit pages again.
    if (with_32bit_vpages()) switch_to_8bit_vpages();
    DeleteSlice(&root, 0);
  }
  // Each call builds a new menu from the present state and returns a copy of its captions, so
  // lists taken before and after a change can be compared.
  std::vector<std::string> rows(bool limited) {
    SliceEditSettingsMenu menu(state, root, limited);
    menu.rebuild();
    return menu.menu;
  }
  // The whole caption must match, with its value and key hint. A test that expects a row to be
  // absent therefore has to spell it exactly as the menu would.
  bool has(const std::vector<std::string>& r, const std::string& caption) {
    return std::find(r.begin(), r.end(), caption) != r.end();
  }
  TestScreen screen{100};
  PromptScript prompts;
  SliceEditState state;
  Slice* root = nullptr;
};

TEST_F(SettingsMenu, LimitedHidesTheEditorOnlyRows) {
  const std::vector<std::string> full = rows(false);
  EXPECT_EQ(full.front(), "[Close]");
  EXPECT_TRUE(has(full, "Collapse (hide) children: NO (H)"));
  EXPECT_TRUE(has(full, "Export collection (F2)"));
  EXPECT_TRUE(has(full, "Show positions: NO"));
  EXPECT_TRUE(has(full, "Always show type names: NO"));
  const std::vector<std::string> limited = rows(true);
  // In the limited menu this row stays but loses its "(H)" hint, so the full menu's caption would
  // not be found here.
  EXPECT_TRUE(has(limited, "Collapse (hide) children: NO"));
  EXPECT_FALSE(has(limited, "Export collection (F2)"));
  EXPECT_FALSE(has(limited, "Show positions: NO"));
  EXPECT_FALSE(has(limited, "Show sizes: NO"));
  EXPECT_FALSE(has(limited, "Always show type names: NO"));
  EXPECT_TRUE(has(limited, "Show menu and slices (F4)"));
}

TEST_F(SettingsMenu, ColourDepthRowsFollowThePages) {
  std::vector<std::string> r = rows(false);
  EXPECT_TRUE(has(r, "Switch to 24-bit color mode (Shft/Ctrl-F3)"));
  // The caption ends in the name of the current algorithm, so the search is for a row that begins
  // with the fixed part.
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string& s) {
    return s.rfind("Blend algorithm: ", 0) == 0;
  }));
  switch_to_32bit_vpages();
  r = rows(false);
  EXPECT_TRUE(has(r, "Switch to 8-bit color mode (Shft/Ctrl-F3)"));
  EXPECT_FALSE(std::any_of(r.begin(), r.end(), [](const std::string& s) {
    return s.rfind("Blend algorithm: ", 0) == 0;
  }));
}

TEST_F(SettingsMenu, OnAMenuRowTheMenuStartsWithCloseThenLookupCodes) {
  state.state.pt = 1;
  SliceEditSettingsMenu menu(state, root, false);
  menu.rebuild();
  // An ASSERT, because the lines below index up to 2.
  ASSERT_GE(menu.menu.size(), 3u);
  EXPECT_EQ(menu.menu[0], "[Close]");
  EXPECT_EQ(menu.menu[2], "Edit lookup codes");
  EXPECT_EQ(menu.selectable.size() > 1 ? menu.itemtypes[2] : -1, 20);
  EXPECT_FALSE(has(menu.menu, "Selected slice:"));
}

TEST_F(SettingsMenu, ResetPositionClosesAndTogglesStayOpen) {
  // All three fields start away from 0, so the reset at the end is visible in each of them.
  root->X = 5;
  root->AlignHoriz = 2;
  root->Fill = 1;
  SliceEditSettingsMenu menu(state, root, false);
  menu.rebuild();
  // The caption must be in the menu: an unknown one gives the row count, one past the last row.
  // Since captions include the current value, a row has to be looked up before its toggle changes
  // the text.
  const auto row = [&](const std::string& caption) {
    return static_cast<int32_t>(std::find(menu.menu.begin(), menu.menu.end(), caption) - menu.menu.begin());
  };
  menu.state.pt = row("Show ants: YES (F7)");
  input_tick({kSpace});
  // tick returns true while the menu stays open and false when it is to close.
  EXPECT_TRUE(menu.tick());
  EXPECT_EQ(state.show_ants, 0);
  menu.state.pt = row("Reset position & alignment (Z)");
  input_tick({kSpace});
  EXPECT_FALSE(menu.tick());
  EXPECT_EQ(root->X, 0);
  EXPECT_EQ(root->AlignHoriz, 0);
  EXPECT_EQ(root->Fill, 0);
}

TEST_F(SettingsMenu, ChooseSliceTypePreselectsAndCancelChangesNothing) {
  int32_t type = slText;
  // No answer is scripted yet, which the prompt treats as a cancel, so type keeps its value.
  EXPECT_FALSE(choose_slice_type(type, {slContainer, slSprite, slText}, true));
  EXPECT_EQ(type, slText);
  ASSERT_EQ(prompts->choice_lists.size(), 1u);
  EXPECT_EQ(prompts->choice_lists[0].back(), "Copy of a slice collection...");
  // The three offered types take answers 0 to 2, so 3 falls on the extra entry for copying a
  // collection.
  prompts->answers = {3};
  EXPECT_TRUE(choose_slice_type(type, {slContainer, slSprite, slText}, true));
  EXPECT_EQ(type, 14);
}

}  // namespace
