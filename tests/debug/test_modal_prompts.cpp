// The multiple-choice prompt, the notification box and the script error
// dialog as the player meets them: drawn over the current screen, answered
// by keys from the headless back end, the screen put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/presentation.h"
#include "backends/quit_request.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "debug/modal_prompts.h"
#include "debug/script_debugger.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "menus/value_editors.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "support/debug_state_hooks.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"
#include "support/log_capture.h"
#include "support/script_state_hooks.h"
#include "support/storage_state_hooks.h"
#include "support/test_files.h"
#include "fixtures/lumps.h"
#include "core/os.h"
#include "storage/fileprompt.h"
#include "storage/folders.h"

namespace {

constexpr int kEsc = 1;
constexpr int kEnter = 28;
constexpr int kSpace = 57;
constexpr int kDown = 80;
constexpr int kUp = 72;
constexpr int kBackspace = 14;
constexpr int kBackground = 3;

class Prompts : public ::testing::Test {
 protected:
  void SetUp() override {
    current_master_palette = -1;
    setpal(master_palette);
    clear_page(vpage, kBackground);
  }
  // Opening the prompt reads one tick of input, which no key should be in.
  static void open_tick() { headless_queue_step({}); }
  // Whether any pixel of row y of the last presented page differs from
  // the background, taken at the left edge's middle (never drawn on). The
  // prompt may show 32-bit pages: colours are compared.
  static bool row_drawn(int y) {
    const uint32_t background = headless_pixel_rgb(0, 100);
    for (int x = 0; x < 320; ++x)
      if (headless_pixel_rgb(x, y) != background) return true;
    return false;
  }
  LogCapture log;
  test_support::HeadlessScreen screen;
};

TEST_F(Prompts, KeysChooseOrCancel) {
  const std::vector<std::string> choices{"Apple", "Pear", "Plum"};
  struct Case {
    std::vector<int> keys;
    int default_choice, expected;
  };
  const Case cases[] = {
      {{kEnter}, 0, 0},
      {{kDown, kEnter}, 0, 1},
      {{kDown, kDown, kSpace}, 0, 2},
      {{kUp, kEnter}, 2, 1},
      {{kEsc}, 1, -7},
      {{kDown, kEsc}, 0, -7},
  };
  for (const Case& c : cases) {
    open_tick();
    for (int key : c.keys) headless_queue_press(key);
    EXPECT_EQ(multichoice_prompt("Which fruit?", choices, c.default_choice, -7), c.expected)
        << c.keys.size() << " keys from " << c.default_choice;
    EXPECT_EQ(headless_queued_steps(), 0);
  }
}

TEST_F(Prompts, TheScreenUnderneathComesBack) {
  open_tick();
  headless_queue_press(kDown);
  headless_queue_press(kEnter);
  multichoice_prompt("Keep going?", {"Yes", "No"});
  EXPECT_TRUE(row_drawn(100)) << "the prompt was shown";
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 320; x += 11) ASSERT_EQ(vpages[vpage]->image[y * vpages[vpage]->pitch + x], kBackground);
}

TEST_F(Prompts, QuestionAtTheTopOrBottomByThePosition) {
  // A key ends the prompt before that tick's drawing: one idle tick first
  // so that a frame is presented. At y 60 or more the question goes to the
  // top of the page.
  open_tick();
  headless_queue_step({});
  headless_queue_press(kEsc);
  multichoice_prompt("Top?", {"A", "B"}, 0, -1, "", "", XYPair{40, 120});
  EXPECT_TRUE(row_drawn(3));
  EXPECT_FALSE(row_drawn(200 - 18));

  open_tick();
  headless_queue_step({});
  headless_queue_press(kEsc);
  multichoice_prompt("Bottom?", {"A", "B"}, 0, -1, "", "", XYPair{40, 30});
  EXPECT_FALSE(row_drawn(3));
  EXPECT_TRUE(row_drawn(200 - 22));
}

TEST_F(Prompts, YesNoCancelledIsTheCancelAnswer) {
  open_tick();
  headless_queue_press(kEsc);
  EXPECT_FALSE(yes_no_prompt("Sure?", false, false));
  open_tick();
  headless_queue_press(kEsc);
  EXPECT_TRUE(yes_no_prompt("Sure?", false, true));
  open_tick();
  headless_queue_press(kEnter);
  EXPECT_TRUE(yes_no_prompt("Sure?", true, false));
}

TEST_F(Prompts, NothingToChooseOrNobodyToAnswer) {
  EXPECT_EQ(multichoice_prompt("Empty?", {}, 0, -3), -3);
  scripted_key_input = false;
  headless_queue_press(kEnter);
  EXPECT_EQ(multichoice_prompt("Anyone?", {"Yes"}, 0, -4), -4);
  EXPECT_TRUE(log.contains("no one to answer"));
  scripted_key_input = true;
}

TEST_F(Prompts, NotificationWaitsForAKeyAndRestoresTheScreen) {
  headless_queue_press(kSpace);
  EXPECT_EQ(notification("Hello there"), kSpace);
  EXPECT_TRUE(row_drawn(100)) << "the box is centred vertically";
  EXPECT_EQ(vpages[vpage]->image[100 * vpages[vpage]->pitch + 160], kBackground);
}

TEST_F(Prompts, AWarningTakesKeysOnlyFromItsSixteenthTick) {
  headless_queue_press(kEsc);   // held as it opens: ignored
  headless_queue_idle(14);
  headless_queue_press(kEsc);
  headless_queue_step({});      // left for whatever comes next
  pop_warning("Careful now");
  EXPECT_EQ(headless_queued_steps(), 1) << "closed by the second key, not the first";
  EXPECT_TRUE(log.contains("pop_warning: Careful now"));
}

TEST_F(Prompts, TextPromptCancelKeepsTheCallersText) {
  std::string text = "abc";
  headless_queue_press(kBackspace);
  headless_queue_press(kEsc);
  headless_queue_step({});
  EXPECT_FALSE(prompt_for_string(text, "Name?", 10));
  EXPECT_EQ(text, "abc");
  headless_queue_press(kBackspace);
  headless_queue_press(kEnter);
  headless_queue_step({});
  EXPECT_TRUE(prompt_for_string(text, "Name?", 10));
  EXPECT_EQ(text, "ab");
}

TEST_F(Prompts, EditorCancelAsksAndCancellingTheQuestionKeepsEditing) {
  headless_queue_press(kBackspace);
  headless_queue_press(kEsc);        // "Keep changes to this text?"
  open_tick();
  headless_queue_press(kEsc);        // cancelled: back to editing, edits kept
  headless_queue_idle(2);
  headless_queue_press(kEsc);
  open_tick();
  headless_queue_press(kDown);       // "No": the initial text
  headless_queue_press(kEnter);
  headless_queue_idle(3);
  EXPECT_EQ(multiline_text_editor("hello", "", true), "hello");

  headless_queue_press(kBackspace);
  headless_queue_press(kEsc);
  open_tick();
  headless_queue_press(kEnter);      // "Yes"
  headless_queue_idle(3);
  EXPECT_EQ(multiline_text_editor("hello", "", true), "hell");

  headless_queue_press(kBackspace);
  headless_queue_press(kEsc);        // not asked: the edit stays
  headless_queue_idle(3);
  EXPECT_EQ(multiline_text_editor("hello", "", false), "hell");
}

TEST_F(Prompts, HelpTextIsSavedTrimmedWithOneLineBreak) {
  fixtures::TempDir dir{"qnd_help_save"};
  const std::string saved_app_dir = app_dir, saved_docs = documents_dir;
  app_dir = dir.path() + "/";
  documents_dir.clear();
  save_help_file("my_topic", "Line one\r\nLine two  \n\n");
  EXPECT_EQ(read_file(dir.path() + "/qndhelp/my_topic.txt"), "Line one\r\nLine two\n");
  bool found = false;
  EXPECT_EQ(load_help_file("my_topic", found), "Line one\nLine two\n");
  EXPECT_TRUE(found);
  app_dir = saved_app_dir;
  documents_dir = saved_docs;
}

// The file-name prompt's typing, with the real keys and prompts otherwise:
// the name is typed at its first tick.
std::string typed_file_name;
bool type_file_name(std::string& text, int) {
  if (typed_file_name.empty()) return false;
  text = typed_file_name;
  typed_file_name.clear();
  return true;
}

TEST_F(Prompts, TheEditorsExportReportsWhetherTheTextWasWritten) {
  fixtures::TempDir dir{"qnd_export_text"};
  const std::filesystem::path saved_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  set_fileprompt_io({setkeys, keyval, type_file_name, browse, show_help_viewer, notification, multichoice_prompt});
  // A name whose file takes no more bytes: the disk is full.
  std::filesystem::create_symlink("/dev/full", dir.at("full.txt"));
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"notes", "Successfully wrote the text to \""},
      {"full", "File \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    typed_file_name = c.name;
    // The editor takes F2 once its first ticks have passed; the name is
    // typed and Enter ends the prompt; a key dismisses the report; Cancel
    // leaves the editor.
    headless_queue_idle(26);
    headless_queue_press(60);
    headless_queue_idle(2);
    headless_queue_press(kEnter);
    headless_queue_idle(2);
    headless_queue_press(kSpace);
    headless_queue_idle(2);
    headless_queue_press(kEsc);
    headless_queue_idle(12);
    EXPECT_EQ(multiline_text_editor("exported words", "", false), "exported words");
    EXPECT_TRUE(log.contains(std::string(c.message) + dir.at(std::string(c.name) + ".txt") + "\"")) << log.text();
  }
  EXPECT_EQ(read_file(dir.at("notes.txt")), "exported words");
  EXPECT_FALSE(log.contains("Successfully wrote the text to \"" + dir.at("full.txt"))) << log.text();
  reset_fileprompt_io();
  std::filesystem::current_path(saved_cwd);
}

}  // namespace

// ---- The script error dialog -------------------------------------------------------------

TEST_F(Prompts, ScriptErrorDialogChoosesOrCancels) {
  const std::vector<std::string> choices{"Ignore once", "Ignore permanently", "Hide all script errors"};
  struct Case {
    std::vector<int> keys;
    int expected;
  };
  const Case cases[] = {
      {{kEnter}, 0},
      {{kDown, kDown, kEnter}, 2},
      {{kDown, kDown, kDown, kSpace}, 0},   // the cursor wraps round
      {{kEsc}, -1},
  };
  for (const Case& c : cases) {
    open_tick();
    for (int key : c.keys) headless_queue_press(key);
    EXPECT_EQ(script_error_dialog("Script Error!", "It broke\n${K15}here", choices), c.expected)
        << c.keys.size() << " keys";
    EXPECT_EQ(headless_queued_steps(), 0);
  }
  EXPECT_TRUE(row_drawn(8)) << "the title";
  EXPECT_TRUE(row_drawn(36)) << "the text";
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 320; x += 11) ASSERT_EQ(vpages[vpage]->image[y * vpages[vpage]->pitch + x], kBackground);

  scripted_key_input = false;
  headless_queue_press(kEnter);
  EXPECT_EQ(script_error_dialog("Error!", "x", choices), -1) << "nobody to answer: ignored once";
  EXPECT_TRUE(log.contains("script_error_dialog: no one to answer \"Error!\""));
  scripted_key_input = true;
}

TEST_F(Prompts, ScriptErrorReportActsOnTheChoice) {
  // Outside a script a major error offers: Ignore once, Ignore permanently,
  // Hide all major error messages, Hide all script errors, Enter script debugger.
  reset_script_error_state();
  open_tick();
  headless_queue_press(kDown);
  headless_queue_press(kDown);
  headless_queue_press(kEnter);
  scripterr("first", serrMajor);
  EXPECT_EQ(err_suppress_lvl, serrMajor);

  reset_script_error_state();
  open_tick();
  headless_queue_press(kDown);
  headless_queue_press(kEnter);
  scripterr("second", serrMajor);
  EXPECT_TRUE(is_ignored_script_error("second"));
  EXPECT_FALSE(is_ignored_script_error("third"));

  reset_script_error_state();
  reset_script_debugger();
  static int opened = 0;
  static int32_t flags_seen = 0;
  opened = 0;
  script_debugger_stop_hook = [] {
    opened++;
    flags_seen = script_debugger_flags;
    script_debugger_key(kEsc, 320, 200);
  };
  open_tick();
  for (int i = 0; i < 4; ++i) headless_queue_press(kDown);
  headless_queue_press(kEnter);
  scripterr("third", serrMajor);
  EXPECT_EQ(opened, 1) << "Enter script debugger opens it";
  EXPECT_EQ(flags_seen, 2);
  EXPECT_EQ(script_debugger_flags, 0) << "ESC left it";
  script_debugger_stop_hook = nullptr;
  reset_script_debugger();
  reset_script_error_state();
}
