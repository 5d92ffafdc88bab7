// A detail-editor session on the headless back end, key by key: a
// Rectangle's background colour picked in the colour grid, Delete on its
// border style, Tab, F8 and "Reset position & alignment (Z)", and a new
// context variable; the tree is then exported and read back with
// "enginetool slice-dump", which shows each change.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/lumps.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/slice_io.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

constexpr int kEsc = 1, kEnter = 28, kRight = 77, kDown = 80, kDelete = 83, kTab = 15, kF8 = 66;

class DetailSession : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_screen_keymap();
    root = make_root();
    slice = add_child(root, slRectangle, 12, 7, 30, 20);
    slice->AlignHoriz = 2;
    ChangeRectangleSlice(slice, 2);
    SliceEditLine line;
    line.slice = slice;
    line.kind = slEditLineSlice;
    state.lines.push_back(line);
    state.editor_root = root;
    state.lookup_names = {""};
    for (int32_t& f : state.section_expanded) f = -1;
  }
  void TearDown() override { DeleteSlice(&root, 0); }
  // The detail editor opened on the row that starts with prefix.
  void open_at(const std::string& prefix) {
    SliceDetailRows rows;
    slice_edit_detail_rows(rows, state, slice);
    slice_detail_remembered_row = -1;
    for (size_t i = 0; i < rows.captions.size(); ++i)
      if (rows.captions[i].rfind(prefix, 0) == 0) slice_detail_remembered_row = static_cast<int32_t>(i);
    ASSERT_GE(slice_detail_remembered_row, 0) << prefix;
    ASSERT_NO_THROW(slice_edit_detail(state, root, slice));
    EXPECT_EQ(headless_queued_steps(), 0) << prefix;
  }
  fixtures::TempDir dir{"qnd_detail_session"};
  LogCapture log;
  TestScreen screen{600};
  PromptScript prompts;
  SliceEditState state;
  Slice* root = nullptr;
  Slice* slice = nullptr;
};

TEST_F(DetailSession, ColourBorderSettingsAndAVariable) {
  GetRectangleSliceData(slice)->bgcol = 0;
  // " Background color: " Enter opens the grid; Right three times, Enter.
  headless_queue_idle(1);
  headless_queue_press(kEnter);
  headless_queue_idle(1);
  for (int i = 0; i < 3; ++i) headless_queue_press(kRight);
  headless_queue_press(kEnter);
  headless_queue_press(kEsc);
  open_at("  Background color: ");
  EXPECT_EQ(GetRectangleSliceData(slice)->bgcol, 3);
  EXPECT_EQ(GetRectangleSliceData(slice)->style, -1) << "a colour of its own";

  // Delete on " Border style: ".
  GetRectangleSliceData(slice)->style = 2;
  headless_queue_idle(1);
  headless_queue_press(kDelete);
  headless_queue_press(kEsc);
  open_at("   Border style: ");
  EXPECT_EQ(GetRectangleSliceData(slice)->border, -1);
  EXPECT_EQ(GetRectangleSliceData(slice)->style, -1);

  // Tab closes every section; F8 opens the settings rows, where
  // "Reset position & alignment (Z)" (two rows down from [Close], past the
  // header and Visible) closes the menu.
  headless_queue_idle(1);
  headless_queue_press(kTab);
  headless_queue_press(kF8);
  headless_queue_idle(1);
  for (int i = 0; i < 2; ++i) headless_queue_press(kDown);
  headless_queue_press(kEnter);
  headless_queue_idle(1);   // the menu's last input update on leaving
  headless_queue_press(kEsc);
  open_at("Previous Menu");
  EXPECT_EQ(state.section_expanded[secContextData], 0);
  EXPECT_EQ(slice->X, 0);
  EXPECT_EQ(slice->Y, 0);
  EXPECT_EQ(slice->AlignHoriz, 0);

  // " Add new variable...", "Hp", Bool.
  for (int32_t& f : state.section_expanded) f = -1;
  prompts->string_answers = {"Hp"};
  prompts->answers = {0};
  headless_queue_idle(1);
  headless_queue_press(kEnter);
  headless_queue_press(kEsc);
  open_at(" Add new variable...");
  ASSERT_NE(getorcreate_contextvar(slice, "hp"), nullptr);
  EXPECT_EQ(prompts->choice_lists.back(), (std::vector<std::string>{"Bool", "Integer", "String"}));

  // Exported and read back.
  SliceSaveToFile(root, dir.at("out.slice"));
  const CommandRun dump = run_enginetool(dir.path(), "slice-dump out.slice");
  ASSERT_TRUE(dump.started) << "ENGINETOOL is not set";
  EXPECT_EQ(dump.exit_code, 0) << dump.out;
  for (const char* part : {" x=0 y=0 ", " bg=3 ", "border=-1", "style=-1", "context_vars=hp:bool 0"}) EXPECT_NE(dump.out.find(part), std::string::npos) << part << "\n" << dump.out;
}

}  // namespace
