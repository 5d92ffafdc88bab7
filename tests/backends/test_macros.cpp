// The macro key and the macro menu, with scripted answers to its prompts.
#include <filesystem>
#include <string>
#include <vector>

#include "backends/macros.h"
#include "backends/resolution.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/input_recordings.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "recording_test_env.h"
#include "storage/folders.h"
#include "support/gfx_state_hooks.h"
#include "support/test_files.h"

namespace {

// Runs the macro key and the macro menu without a user: the scripted functions installed in
// input_menu_services answer each question from the globals below. A test fills answers, typed,
// browsed or filename_typed, calls macro_controls or macro_menu, then checks the overlay message,
// the files and the recording or replay state. What holds only while the menu is open is captured
// in prompts at the moment of the question. The globals are shared between tests, so SetUp clears
// them and takes a fresh page_before.
struct Prompt {
  std::string question;
  std::vector<std::string> choices;
  int default_choice = 0;
  std::string helpkey;
  bool page_dimmed = false;
  int palette_depth = 0;
  bool recording_active = false;
  bool replay_advancing = false;
};

std::vector<Prompt> prompts;
std::vector<int> answers;   // taken in order; -1 = cancelled
std::string typed;          // the repetition answer; "<cancel>" cancels
std::string browsed;
std::string filename_typed;
// Taken once in SetUp, after the page is filled. Both page_dimmed and expect_screen_restored
// compare with it, so a test that draws on vpage itself would upset both.
std::vector<uint8_t> page_before;

// Copies pitch * h bytes, so any padding at the row ends is compared too. A page without an image
// gives an empty vector, which differs from a filled page_before.
std::vector<uint8_t> page_pixels() {
  const Frame* fr = vpage_frame(vpage);
  return fr && fr->image ? std::vector<uint8_t>(fr->image, fr->image + fr->pitch * fr->h)
                         : std::vector<uint8_t>{};
}

int scripted_choice(const std::string& question, const std::vector<std::string>& choices,
                    int default_choice, int escval, const std::string& helpkey) {
  // Stored before an answer is picked, so the last four fields show the state under the open menu.
  // page_dimmed is true on any pixel difference from page_before, not only a darker page.
  prompts.push_back({question, choices, default_choice, helpkey, page_pixels() != page_before,
                     palette_override.depth, recording_running(), replay_running()});
  // Running out of answers acts like -1: the caller gets its own escape value, and front() is not
  // called on an empty vector.
  if (answers.empty()) return escval;
  const int answer = answers.front();
  answers.erase(answers.begin());
  return answer < 0 ? escval : answer;
}
bool scripted_string(std::string& text, const std::string&, int max_length) {
  EXPECT_EQ(max_length, 40);
  // Only the cancel word returns false and leaves text as it was. An empty typed counts as an
  // accepted answer of "".
  if (typed == "<cancel>") return false;
  text = typed;
  return true;
}
std::string scripted_browse(const std::string& mask) {
  EXPECT_EQ(mask, "*.qndkeys");
  return browsed;
}
std::string scripted_filename(const std::string& prompt, const std::string& ext) {
  EXPECT_EQ(prompt, "Input a filename to save to");
  EXPECT_EQ(ext, ".qndkeys");
  return filename_typed;
}

const char* kTitle = "Macro Recording & Replay\n(See F1 help file for information.)";

class MacroTest : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    saved_tmpdir = tmpdir;
    // tmpdir is a global, so its old value is saved first and put back in TearDown.
    tmpdir = dir->path() + "/";
    reset_gfxstate_for_tests();
    resolution = XYPair{16, 10};
    vpage_bitdepth = 8;
    vpage = 0;
    dpage = 1;
    DefaultUIColors(master_palette, uilook, boxlook);
    // Size, depth and page numbers are set before this call; the image of vpage is looked up only
    // after it.
    mode_setup();
    Frame* fr = vpage_frame(vpage);
    ASSERT_TRUE(fr && fr->image);
    // A varied pattern makes a partial or shifted restore visible, which a flat page could hide. 7
    // shares no factor with 256, so values repeat only after 256 bytes: byte 36 holds 252 and byte
    // 37 holds 259 - 256 = 3.
    for (int i = 0; i < fr->pitch * fr->h; ++i) fr->image[i] = uint8_t(i * 7);
    page_before = page_pixels();

    input_menu_services.multichoice_prompt = scripted_choice;
    input_menu_services.prompt_for_string = scripted_string;
    input_menu_services.browse_file = scripted_browse;
    input_menu_services.input_filename = scripted_filename;
    prompts.clear();
    answers.clear();
    typed.clear();
    browsed.clear();
    filename_typed.clear();
  }
  void TearDown() override {
    reset_gfxstate_for_tests();
    reset_vpages_for_tests();
    tmpdir = saved_tmpdir;
    RecordingTest::TearDown();
  }
  // The screen and the palette are as they were before the menu.
  void expect_screen_restored() {
    EXPECT_EQ(page_pixels(), page_before);
    EXPECT_EQ(palette_override.depth, 0);
  }
  std::string saved_tmpdir;
};

TEST_F(MacroTest, RecordThenPlayBackThreeTimesThenEndEarly) {
  EXPECT_NE(macro_file.find("macro"), std::string::npos);
  // Answers are indexes into choices. Without a macro file the list has three entries, and 2 is
  // "Start recording macro".
  answers = {2};
  macro_controls();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].question, std::string(kTitle) + "\nNo macro recorded yet.");
  EXPECT_EQ(prompts[0].choices,
            (std::vector<std::string>{"Cancel", "Load macro from file", "Start recording macro"}));
  EXPECT_EQ(prompts[0].default_choice, 3);
  EXPECT_EQ(prompts[0].helpkey, "share_macro_menu");
  EXPECT_TRUE(prompts[0].page_dimmed);
  EXPECT_EQ(prompts[0].palette_depth, 1);
  EXPECT_EQ(overlay_state.message, "Recording macro, Shift/Ctrl+F11 to stop");
  ASSERT_TRUE(recording_running());
  expect_screen_restored();
  EXPECT_FALSE(in_macro_controls);

  // Press and release of scancode 30 are separate steps, so the first replayed tick further down
  // shows the key as newly pressed.
  headless_queue_step({{30, true}});
  headless_queue_step({{30, false}});
  tick();
  tick();
  macro_controls();   // the macro key during the recording ends it
  EXPECT_FALSE(recording_open());
  EXPECT_TRUE(log->contains("Recorded macro, Shift/Ctrl+F11 to play"));
  EXPECT_EQ(overlay_state.message, "Recorded macro, Shift/Ctrl+F11 to play");
  // Still one prompt: the key stopped the recording without opening the menu.
  EXPECT_EQ(prompts.size(), 1u);

  // With a macro recorded, the list grows to six entries. Index 4 asks for a repetition count, and
  // the typed "3" becomes repeat_count 3.
  answers = {4};
  typed = "3";
  macro_controls();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[1].question, kTitle);
  EXPECT_EQ(prompts[1].choices.size(), 6u);
  EXPECT_EQ(prompts[1].choices[3], "Play back last recorded macro");
  EXPECT_EQ(prompts[1].choices[4], "Play back last recorded macro # times");
  EXPECT_EQ(prompts[1].choices[5], "Save last recorded macro to file");
  EXPECT_EQ(overlay_state.message, "Replaying macro 3 time(s)");
  ASSERT_TRUE(replay_running());
  EXPECT_EQ(input_replay.repeat_count, 3);
  EXPECT_EQ(input_replay.filename, macro_file);

  tick();
  EXPECT_EQ(replay_input.kb.keys[30], kKeyHeld | kKeyPressed | kKeyNewPress);
  macro_controls();   // and during the playback it ends that
  EXPECT_FALSE(replay_open());
  EXPECT_EQ(overlay_state.message, "Ended macro playback early");
  EXPECT_EQ(prompts.size(), 2u);
}

TEST_F(MacroTest, PlayBackOnce) {
  write_file(macro_file, fixtures::input_recording_bytes({{0, 5, {{30, 7}}, ""}}));
  answers = {3};
  // Calls the menu directly, with a macro file written by the test instead of a recording session.
  macro_menu();
  EXPECT_EQ(overlay_state.message, "Replaying macro");
  ASSERT_TRUE(replay_running());
  EXPECT_EQ(input_replay.repeat_count, 1);
  expect_screen_restored();
}

TEST_F(MacroTest, RepetitionAnswersThatStartNothing) {
  write_file(macro_file, fixtures::input_recording_header());
  // No number, zero, negative, empty and cancelled: none yields a count of at least 1, so no
  // replay may open.
  for (const std::string answer : {"abc", "0", "-2", "", "<cancel>"}) {
    SCOPED_TRACE(answer);
    prompts.clear();
    answers = {4};
    typed = answer;
    // Cleared on each pass so that a message left by an earlier answer can't be mistaken for a new
    // one.
    overlay_state.message.clear();
    macro_menu();
    EXPECT_EQ(prompts.size(), 1u);   // the menu was left
    EXPECT_FALSE(replay_open());
    EXPECT_EQ(overlay_state.message, "");
    expect_screen_restored();
  }
}

TEST_F(MacroTest, SaveAndLoadKeepTheMenuOpen) {
  const std::string macro = fixtures::input_recording_bytes({{0, 5, {{30, 7}}, "a"}});
  write_file(macro_file, macro);
  filename_typed = dir->at("kept");
  // 5 saves and 0 leaves. The second prompt proves that the menu came back after the save.
  answers = {5, 0};
  macro_menu();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[1].default_choice, 5);   // the last answer
  // The scripted filename had no extension, so the menu code added ".qndkeys" to "kept".
  EXPECT_EQ(read_file(dir->at("kept.qndkeys")), macro);

  std::filesystem::remove(macro_file);
  browsed = dir->at("kept.qndkeys");
  prompts.clear();
  answers = {1, 0};
  macro_menu();
  ASSERT_EQ(prompts.size(), 2u);
  // The choices are rebuilt for each prompt: three while the macro file is gone, six once the load
  // has put it back.
  EXPECT_EQ(prompts[0].choices.size(), 3u);
  EXPECT_EQ(prompts[1].choices.size(), 6u);
  EXPECT_EQ(read_file(macro_file), macro);

  // Failed copies show an error and return to the menu.
  browsed = dir->at("no-such.qndkeys");
  filename_typed = dir->at("missing-folder/x");
  prompts.clear();
  // A failing load, a failing save, then Cancel: three prompts mean that neither error closed the
  // menu.
  answers = {1, 5, 0};
  const std::string backend = gfxbackend;
  gfxbackend.clear();   // the error screens go to the log without waiting for a key
  macro_menu();
  gfxbackend = backend;
  EXPECT_EQ(prompts.size(), 3u);
  EXPECT_TRUE(log->contains("Couldn't make a copy of " + browsed));
  EXPECT_TRUE(log->contains("Couldn't write to " + filename_typed + ".qndkeys"));

  // Cancelled pickers do nothing.
  browsed.clear();
  filename_typed.clear();
  prompts.clear();
  answers = {1, 5, -1};
  macro_menu();
  EXPECT_EQ(prompts.size(), 3u);
  // Neither the failed load nor the cancelled one has changed the existing macro.
  EXPECT_EQ(read_file(macro_file), macro);
  expect_screen_restored();
}

TEST_F(MacroTest, HeldReplayAndRecordingPauseForTheMenu) {
  write_file(macro_file, fixtures::input_recording_bytes({{0, 5, {}, ""}, {9, 5, {}, ""}}));
  start_replaying_input(macro_file, 1);
  ASSERT_TRUE(hold_replay());   // held elsewhere, say by the pause key
  answers = {0};
  macro_controls();   // a held replay is not stopped: the menu opens
  ASSERT_EQ(prompts.size(), 1u);
  // The hold makes replay_running false although the replay is still open, which is why the key
  // leads to the menu here and not to an early end.
  EXPECT_FALSE(prompts[0].replay_advancing);
  EXPECT_TRUE(replay_running());   // and runs again after it
  // Ends the replay before the recording half of the test begins.
  stop_replaying_input("", 1);

  start_recording_input(dir->at("rec.qndkeys"));
  answers = {-1};
  // macro_controls would end the running recording, as the first test shows, so the menu is called
  // directly.
  macro_menu();
  ASSERT_EQ(prompts.size(), 2u);
  // The recording is suspended while the question is up and runs again afterwards, even when the
  // menu is cancelled.
  EXPECT_FALSE(prompts[1].recording_active);
  EXPECT_TRUE(recording_running());
}

TEST_F(MacroTest, MacroKeyIsNotReentered) {
  // Raised by hand to imitate a macro key press while the macro controls are already active.
  in_macro_controls = true;
  macro_controls_unless_busy();
  EXPECT_TRUE(prompts.empty());
  // Lowered by the test that raised it; the same call then opens the menu, so the flag alone made
  // the difference.
  in_macro_controls = false;
  answers = {0};
  macro_controls_unless_busy();
  EXPECT_EQ(prompts.size(), 1u);
}

}  // namespace
