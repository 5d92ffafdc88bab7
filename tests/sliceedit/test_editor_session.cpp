// One whole editing session on the headless back end, key by key as an
// author types them: add a Rectangle and move it, resize it past 0, reorder,
// copy and paste, delete (refused, then agreed), export, step the hide
// modes, change something and save on leaving.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/lumps.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_files.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/slice_io.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

constexpr int kEsc = 1, kLShift = 42, kCtrl = 29, kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr int kEquals = 13, kM = 50, kR = 19, kC = 46, kV = 47, kDelete = 83, kF2 = 60, kF4 = 62;

void press(int key, int times = 1) {
  for (int i = 0; i < times; ++i) headless_queue_press(key);
}
void press_with(int modifier, int key) {
  headless_queue_step({{modifier, true}, {key, true}});
  headless_queue_step({{key, false}, {modifier, false}});
}

class EditorSession : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override {
    std::filesystem::current_path(saved_cwd);
    free_slice_clipboard();
  }
  fixtures::TempDir dir{"qnd_editor_session"};
  std::filesystem::path saved_cwd;
  LogCapture log;
  TestScreen screen{600};
  PromptScript prompts;
};

TEST_F(EditorSession, EveryToolOfTheEditorInOneSitting) {
  Slice* root = make_root();
  Slice* first = add_child(root, slContainer, 4, 4, 20, 20);
  Slice* special = add_child(root, slContainer, 0, 30, 20, 20);
  special->Lookup = SL_ITEM_ITEMLIST;   // not a code of the game's own trees
  add_child(root, slText, 0, 60, 20, 10);

  prompts->answers = {3, 0, 0};   // Rectangle; Yes to the delete; Yes to saving
  prompts->file_names = {"edited"};
  headless_queue_idle(3);   // the editor's set-up reads keys too
  press(kEquals);                      // a Rectangle before the cursor's slice
  press(kM);
  press(kRight, 5);
  press_with(kLShift, kRight);         // Pos=15,0
  press(kEsc);                         // back to Pick
  press(kR);
  press(kRight, 3);
  press(kLeft, 5);                     // the width stops at 0
  press(kEsc);
  press(kDown);                        // onto the first slice
  press_with(kLShift, kUp);            // ahead of the Rectangle again
  press(kDown);                        // onto the Rectangle
  press_with(kCtrl, kC);
  press_with(kCtrl, kV);               // its copy, before it
  press(kDown, 2);                     // onto the slice with a special code
  press(kDelete);                      // refused
  press(kDown);                        // the Text slice
  press(kDelete);                      // asked, Yes
  press(kF2);                          // export as "edited"
  press(kF4, 4);                       // every hide mode, back to the first
  press(kV);                           // a change: the cursor's slice hidden
  press(kEsc);                         // leave: asked, Yes
  Slice* tree = root;
  ASSERT_NO_THROW(edit_slice_tree(tree, 0, "", false, false, first));
  EXPECT_EQ(headless_queued_steps(), 0);

  EXPECT_EQ(prompts->notifications, std::vector<std::string>{"Can't delete special/protected slices!"});
  ASSERT_EQ(prompts->questions.size(), 3u);
  EXPECT_EQ(prompts->questions[0], "What type of slice?");
  EXPECT_EQ(prompts->questions[1], "Delete this Text slice?");
  EXPECT_EQ(prompts->questions[2],
            "Slice collection modified.\nSave before leaving, overwriting edited.slice?");
  EXPECT_EQ(prompts->overlays, std::vector<std::string>{"Copied slice"});

  // The tree as left: first, the copy, the Rectangle, the special slice.
  std::vector<int> types;
  for (Slice* s = root->FirstChild; s; s = s->NextSibling) types.push_back(s->SliceType);
  EXPECT_EQ(types, (std::vector<int>{slContainer, slRectangle, slRectangle, slContainer}));
  Slice* copy = first->NextSibling;
  EXPECT_EQ(copy->X, 15);
  EXPECT_EQ(copy->Width, 0);
  EXPECT_EQ(copy->NextSibling->X, 15);
  // The export's new file row moved the rows below it down by one, so the
  // cursor (which keeps its row) was on the Rectangle when V was pressed.
  EXPECT_EQ(copy->NextSibling->Visible, 0) << "hidden just before leaving";

  // The file, from outside: saved on leaving with the change in it.
  ASSERT_TRUE(std::filesystem::exists(dir.at("edited.slice")));
  EXPECT_FALSE(slice_tree_differs_from_file(root, dir.at("edited.slice")));
  const CommandRun dump = run_enginetool(dir.path(), "slice-dump edited.slice");
  if (dump.started) {
    EXPECT_EQ(dump.exit_code, 0);
    EXPECT_NE(dump.out.find("Rectangle"), std::string::npos) << dump.out;
    EXPECT_EQ(dump.out.find("Text"), std::string::npos) << dump.out;
  }
  DeleteSlice(&root, 0);
}

}  // namespace
