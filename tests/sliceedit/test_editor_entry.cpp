// The whole editor as its callers open it: a failed lookup with F6 held,
// and a session of keys on the headless back end.
#include <gtest/gtest.h>

#include <filesystem>

#include "backends/input_state.h"
#include "fixtures/lumps.h"
#include "gfx/gfxstate.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_files.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_search.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/test_files.h"
#include "slices/slice_context.h"
#include "slices/types/slice_io.h"
#include "support/game_folder.h"

namespace {

constexpr int kEsc = 1, kEnter = 28, kLShift = 42, kRight = 77, kEquals = 13, kM = 50, kV = 47;

void press_with(int modifier, int key) {
  headless_queue_step({{modifier, true}, {key, true}});
  headless_queue_step({{key, false}, {modifier, false}});
}

class EditorEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_root();
    child = add_child(root, slContainer, 4, 4, 20, 20);
  }
  void TearDown() override {
    DeleteSlice(&root, 0);
    free_slice_clipboard();
  }
  LogCapture log;
  TestScreen screen{400};
  PromptScript prompts;
  Slice* root = nullptr;
  Slice* child = nullptr;
};

TEST_F(EditorEntry, AFailedLookupWithF6HeldOpensTheEditorUntilCancel) {
  real_input.kb.keys[64] = 1;   // F6 held when the lookup fails
  headless_queue_idle(3);
  headless_queue_press(kEsc);
  Slice* found = nullptr;
  EXPECT_NO_THROW(found = LookupSliceOrError(-100018, root, -1, "choice box", 3));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(log.contains("Couldn't find choice box with lookup")) << log.text();
  EXPECT_FALSE(log.contains("edit_slice_tree: not available")) << "the real editor, no stand-in";
  EXPECT_EQ(headless_queued_steps(), 0) << "it ran until the Cancel";
  EXPECT_GE(headless_present_count(), 1);
  EXPECT_EQ(root->Parent, nullptr) << "the tree is given back unlinked";
  EXPECT_EQ(root->FirstChild, child);
  EXPECT_EQ(show_templates, 0);
  EXPECT_TRUE(gfxio_state_stack.empty());
  EXPECT_TRUE(prompts->questions.empty()) << "no file: nothing asked on leaving";
}

TEST_F(EditorEntry, ASessionAddsAndMovesARectangle) {
  // The cursor starts on the root's only child; "=" adds before it.
  prompts->answers = {3};   // Rectangle
  headless_queue_idle(3);   // the editor's set-up reads keys too
  headless_queue_press(kEquals);
  headless_queue_press(kM);
  for (int i = 0; i < 5; ++i) headless_queue_press(kRight);
  press_with(kLShift, kRight);
  headless_queue_press(kEsc);   // back to Pick
  headless_queue_press(kEsc);   // leave
  Slice* tree = root;
  EXPECT_NO_THROW(edit_slice_tree(tree, 0, "", false, false, child));
  ASSERT_EQ(root->NumChildren, 2) << ::testing::PrintToString(prompts->questions) << log.text();
  Slice* rect = root->FirstChild;
  EXPECT_EQ(rect->SliceType, slRectangle);
  EXPECT_EQ(rect->X, 15);
  EXPECT_EQ(rect->Y, 0);
  EXPECT_EQ(rect->NextSibling, child);
  EXPECT_EQ(headless_queued_steps(), 0);
}

TEST_F(EditorEntry, ABareFileNameIsNeverReadFromTheCurrentFolder) {
  fixtures::TempDir dir{"qnd_editor_bare"};
  const std::filesystem::path saved_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // A copy of the tree under the engine file's name, in the current folder.
  SliceSaveToFile(root, "editor_test_screen.slice");
  const std::string before = read_file(dir.at("editor_test_screen.slice"));
  headless_queue_idle(3);
  headless_queue_press(kV);      // hide the cursor's slice: a change
  headless_queue_press(kEsc);
  Slice* tree = root;
  EXPECT_NO_THROW(edit_slice_tree(tree, -1, "editor_test_screen.slice", false, true, child));
  std::filesystem::current_path(saved_cwd);
  EXPECT_EQ(child->Visible, 0);
  EXPECT_TRUE(prompts->questions.empty()) << "not the engine's file: nothing to save back";
  EXPECT_EQ(read_file(dir.at("editor_test_screen.slice")), before);
}

TEST_F(EditorEntry, ACollectionCopyIsInsertedAndThePickerClosesCleanlyWhenPickedOrCancelled) {
  fixtures::TempDir dir{"qnd_editor_collection"};
  GameInFolder game{dir.path()};
  // The game's collection 0, which the picker shows first.
  Slice* saved = make_root({slRectangle});
  auto* ctx = new SliceCollectionContext;
  ctx->collection_name = "hud";
  saved->Context = ctx;
  ASSERT_TRUE(SliceSaveToFile(saved, dir.at("slicetree_0_0.reld")));
  DeleteSlice(&saved, 0);

  // "=" and the last entry of the type choice open the picker on a preview
  // root of the editor's own: Enter picks the collection shown, and the
  // second time Cancel leaves it. Either way the picker ends with the
  // preview loaded under that root.
  const int copy_entry = 10;   // after the ten slice types
  prompts->answers = {copy_entry, copy_entry};
  headless_queue_idle(3);
  headless_queue_press(kEquals);
  headless_queue_idle(2);
  headless_queue_press(kEnter);
  headless_queue_idle(2);
  headless_queue_press(kEquals);
  headless_queue_idle(2);
  headless_queue_press(kEsc);
  headless_queue_idle(2);
  headless_queue_press(kEsc);   // leave the editor
  Slice* tree = root;
  EXPECT_NO_THROW(edit_slice_tree(tree, 0, "", false, false, child));
  EXPECT_EQ(headless_queued_steps(), 0);
  ASSERT_EQ(prompts->choice_lists.size(), 2u);
  EXPECT_EQ(prompts->choice_lists[0][size_t(copy_entry)], "Copy of a slice collection...");
  ASSERT_EQ(root->NumChildren, 2) << "one copy: the cancelled pick added nothing";
  Slice* copy = root->FirstChild;
  EXPECT_EQ(copy->NextSibling, child);
  EXPECT_EQ(copy->NumChildren, 1);
  auto* copied = dynamic_cast<SliceCollectionContext*>(copy->Context);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->collection_name, "hud");
}

}  // namespace
