// The help viewer's rules in process: a missing help text, searching by
// typing with Esc clearing the search before a second Esc closes, match
// highlighting and wrapping searches, which keys may be saved, saving
// through a file beside the target, and an unwritable help folder.
#include "menus/help_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/quit_request.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "fixtures/lumps.h"
#include "menus/needs_debug.h"
#include "menus/support_input.h"
#include "gfx/font.h"
#include "slices/slice.h"
#include "storage/folders.h"
#include "support/log_capture.h"

namespace {

constexpr int kEsc = 1, kCtrl = 29, kE = 18;

class HelpViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    saved_app = app_dir;
    saved_desk = desktop_dir;
    app_dir = dir.path() + "/";
    desktop_dir = "";
  }
  void TearDown() override {
    help_viewer_close(state);
    app_dir = saved_app;
    desktop_dir = saved_desk;
    input_reset();
  }
  bool tick(std::initializer_list<int> keys, const std::string& typed = "") {
    input_tick(keys, typed);
    return help_viewer_input(state);
  }
  fixtures::TempDir dir{"qnd_help_viewer"};
  std::string saved_app, saved_desk;
  HelpViewerState state;
  LogCapture log;
};

TEST_F(HelpViewer, EscClearsTheSearchThenCloses) {
  help_viewer_open(state, "game_browse_rpg");
  EXPECT_EQ(state.shown, "No help found for \"game_browse_rpg\"");
  EXPECT_FALSE(tick({}, "help"));
  EXPECT_EQ(state.search, "help");
  EXPECT_EQ(state.matches, 1);
  EXPECT_EQ(state.cursor, 3);
  EXPECT_FALSE(tick({kEsc}));
  EXPECT_EQ(state.search, "");
  EXPECT_TRUE(tick({kEsc}));
}

TEST_F(HelpViewer, HighlightsAndWrappingSearches) {
  int32_t count = 0;
  EXPECT_EQ(highlight_search_matches("abc", "", 0, count), "abc");
  EXPECT_EQ(count, 0);
  const std::string marked = highlight_search_matches("Cat cat", "CAT", 4, count);
  EXPECT_EQ(count, 2);
  EXPECT_NE(marked.find("${KB"), std::string::npos);
  EXPECT_EQ(marked.find("cat${K-1}"), marked.rfind("cat${K-1}")) << "only the match at the cursor is selected";
  int32_t cursor = 4, line = -1;
  EXPECT_TRUE(advance_text_search("Cat cat", "cat", cursor, 1, line, 300));
  EXPECT_EQ(cursor, 0) << "past the last match the search wraps";
  EXPECT_TRUE(advance_text_search("Cat cat", "cat", cursor, -1, line, 300));
  EXPECT_EQ(cursor, 4) << "and backwards too";
  EXPECT_FALSE(advance_text_search("Cat cat", "dog", cursor, 0, line, 300));
  EXPECT_EQ(cursor, 4);
}

TEST_F(HelpViewer, OnlyPlainKeysAreSavedAndSavingReplacesWhole) {
  for (const char* key : {"", ".", "..", "..x", "../up", "a/b", "a b", "x\\y"})
    EXPECT_FALSE(help_key_saveable(key)) << key;
  for (const char* key : {"game_browse_rpg", "a-b.c", "v1.2_x"}) EXPECT_TRUE(help_key_saveable(key)) << key;
  EXPECT_FALSE(save_help_file("../escape", "no"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/escape.txt"));
  ASSERT_TRUE(save_help_file("topic", "first version, long"));
  ASSERT_TRUE(save_help_file("topic", "second"));
  bool found = false;
  EXPECT_EQ(load_help_file("topic", found), "second\n");
  EXPECT_TRUE(found);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/qndhelp/topic.txt.saving"));
}

// Viewing, the wheel scrolls by a quarter of its movement; editing, a click
// puts the cursor on the character under the pointer.
TEST_F(HelpViewer, TheWheelScrollsAndAClickPlacesTheEditCursor) {
  help_viewer_open(state, "topic");
  test_mouse().wheel_delta = 120;
  tick({});
  EXPECT_EQ(state.scroll, 30);
  test_mouse().wheel_delta = -240;
  tick({});
  EXPECT_EQ(state.scroll, -30) << "clamped later, by the viewer's loop";

  std::vector<int32_t> font;
  get_default_game_font(font);
  setfont(font);
  state.editing = true;
  state.shown = "first line\nsecond";
  ASSERT_NE(state.text, nullptr);
  state.text->ScreenX = 10;
  state.text->ScreenY = 20;
  state.text->Width = 200;
  mouse_tick(10 + 8 * 3 + 2, 20 + 10 + 2, 0, 1);   // "second", its fourth character
  help_viewer_click_cursor(state);
  EXPECT_EQ(state.cursor, 11 + 3);
  mouse_tick(10 + 2, 20 + 2, 0, 1, 30);   // the end of a drag is no click
  help_viewer_click_cursor(state);
  EXPECT_EQ(state.cursor, 14);
}

// Esc with unsaved edits asks whether to save; the prompt runs without the
// close request made before it, which comes back once it is answered.
TEST_F(HelpViewer, TheSavePromptKeepsTheCloseRequestForLater) {
  help_viewer_open(state, "topic");
  state.editing = true;
  state.shown = state.loaded + "changed";
  setquitflag(true);
  EXPECT_FALSE(tick({kEsc})) << "the prompt, cancelled, returns to editing";
  EXPECT_TRUE(getquitflag());
  EXPECT_TRUE(log.contains("Save changes to help for \"topic\"?"));
  setquitflag(false);
}

TEST_F(HelpViewer, AnUnwritableHelpFolderIsReported) {
  app_dir = "/proc/";
  help_viewer_open(state, "topic");
  tick({kCtrl, kE});
  EXPECT_FALSE(state.editing);
  EXPECT_TRUE(log.contains("folder is not writable. Try making a copy of it at"));
}

}  // namespace
