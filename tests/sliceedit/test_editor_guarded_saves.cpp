// The slice editor's saves during a test play: while the editor link guards
// the editor's working folder, neither an export into it nor the save on
// leaving of a collection that lies in it changes anything there. The same
// session without the guard shows that the keys reach both saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/needs_backends.h"
#include "core/paths.h"
#include "debug/editor_link.h"
#include "fixtures/lumps.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_files.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/types/slice_io.h"
#include "storage/filelayer.h"
#include "support/debug_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEsc = 1, kEnter = 28, kV = 47, kF2 = 60;

// Every file of the folder with its bytes.
std::map<std::string, std::string> contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

class GuardedSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_editor_link();
    fs::create_directories(work);
  }
  void TearDown() override {
    set_openfile_hook(nullptr, true, true);
    reset_editor_link();
    free_slice_clipboard();
  }
  fixtures::TempDir dir{"qnd_guarded_saves"};
  std::string work = dir.at("W");
  LogCapture log;
  TestScreen screen{600};
  PromptScript prompts;
};

TEST_F(GuardedSaves, DuringATestPlayTheEditorsFolderIsLeftAsItWas) {
  for (const bool guarded : {false, true}) {
    SCOPED_TRACE(guarded);
    fs::remove_all(work);
    fs::create_directories(work);
    write_file(work + "/archinym.lmp", "demo\n");
    Slice* root = make_root();
    Slice* first = add_child(root, slContainer, 4, 4, 20, 20);
    const std::string file = work + "/screen.slice";
    ASSERT_TRUE(SliceSaveToFile(root, file));
    const auto before = contents(work);
    if (guarded) {
      // As the handshake leaves it: the real folder, and its guard.
      editor_link.working_folder = fs::canonical(work).string() + "/";
      editor_link.handshake_done = true;
      set_openfile_hook(game_file_open_filter, false, false);
    }
    prompts->notifications.clear();
    prompts->questions.clear();
    prompts->answers = {0};   // Yes to saving on leaving
    prompts->file_names = {"edited"};
    headless_queue_idle(3);
    // A refused save shows two error screens, the guard's and the writer's,
    // each going on at a key.
    auto past_refusal = [&] {
      if (!guarded) return;
      for (int screen = 0; screen < 2; ++screen) {
        headless_queue_idle(2);
        headless_queue_press(kEnter);
        headless_queue_idle(2);
      }
    };
    headless_queue_press(kF2);   // export beside the collection, as "edited"
    past_refusal();
    headless_queue_press(kV);    // a change: the cursor's slice hidden
    headless_queue_press(kEsc);  // leave, saving over screen.slice
    past_refusal();
    Slice* tree = root;
    ASSERT_NO_THROW(edit_slice_tree(tree, -1, file, false, false, first));
    EXPECT_EQ(headless_queued_steps(), 0);
    set_openfile_hook(nullptr, true, true);
    // A refused export leaves the editor on the collection's own file.
    const std::string target = work + (guarded ? "/screen.slice" : "/edited.slice");
    ASSERT_EQ(prompts->questions.size(), 1u);
    EXPECT_EQ(prompts->questions[0], "Slice collection modified.\nSave before leaving, overwriting " +
                                         simplify_relative_path(target) + "?");
    if (guarded) {
      EXPECT_EQ(contents(work), before);
      EXPECT_EQ(prompts->notifications.size(), 2u);
      for (const std::string& notice : prompts->notifications)
        EXPECT_EQ(notice.rfind("Could not write ", 0), 0u) << notice;
      EXPECT_TRUE(log.contains("Illegally tried to open protected file " +
                               editor_link.working_folder + "edited.slice for writing"));
    } else {
      EXPECT_TRUE(prompts->notifications.empty());
      EXPECT_TRUE(fs::exists(work + "/edited.slice"));
      EXPECT_NE(contents(work), before);
    }
    DeleteSlice(&root, 0);
  }
}

}  // namespace
