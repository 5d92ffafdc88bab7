#include <gtest/gtest.h>

#include "core/os.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "storage/fileprompt.h"
#include "support/storage_state_hooks.h"

namespace fs = std::filesystem;

namespace {

// One frame of scripted input: the key and control codes newly pressed and
// the text typed.
struct InputFrame {
  std::vector<int> pressed;
  // Not used up by reading: a second call of fake_strgrabber in the same frame would append it
  // again.
  std::string typed;
};

constexpr int kCancel = -9, kUp = -2, kUse = -6, kTab = 15, kF1 = 59, kDelete = 83, kEnter = 120;

// Deques are input and are used up from the front; vectors are records and only grow. A test that
// runs several prompts assigns a fresh Script{} in between, or leftover frames and records would
// leak into the next run.
struct Script {
  std::deque<InputFrame> frames;
  InputFrame now;
  int setkeys_calls = 0;
  // One entry for each fake_setkeys call, so back() is the flag of the last read.
  std::vector<bool> textinput;
  std::deque<std::string> browse_answers;
  std::vector<std::string> browse_calls;   // "mode|start|mask|helpkey"
  // Indexes into the offered choices; once the queue is empty a question gives its escape value,
  // as if cancelled.
  std::deque<int> choice_answers;
  std::vector<std::string> questions;
  std::vector<std::string> notices;
  std::vector<std::string> help_keys;
  int max_length_seen = 0;
};
// The fakes are plain functions without an object, so this is their only way to the script. It is
// null outside a running test, and a fake called then would dereference null.
Script* script = nullptr;

// Each call moves on by one frame, so the number of frames a test queues must match how often the
// prompt reads the keys.
void fake_setkeys(bool enable_textinput) {
  script->setkeys_calls++;
  script->textinput.push_back(enable_textinput);
  if (script->frames.empty()) {
    // Out of input: leave the prompt instead of looping for ever.
    script->now = InputFrame{{kCancel}, ""};
  } else {
    script->now = script->frames.front();
    script->frames.pop_front();
  }
}
// Does not use up the press: every query within one frame sees the same keys.
int fake_keyval(int code) {
  for (int c : script->now.pressed)
    if (c == code) return 7;
  return 0;
}
// Appends up to max_length bytes and tells whether anything was added. With a limit of 40 and 50
// typed characters it stops after 40; on a text that is already full it adds nothing and returns
// false.
bool fake_strgrabber(std::string& text, int max_length) {
  script->max_length_seen = max_length;
  bool changed = false;
  for (char c : script->now.typed) {
    if (int(text.size()) >= max_length) break;
    text += c;
    changed = true;
  }
  return changed;
}
std::string fake_browse(int mode, std::string& start, const std::string& mask,
                        const std::string& helpkey, bool, bool) {
  // Recorded before an answer is chosen, so cancelled browses are counted too.
  script->browse_calls.push_back(std::to_string(mode) + "|" + start + "|" + mask + "|" + helpkey);
  if (script->browse_answers.empty()) return "";
  std::string answer = script->browse_answers.front();
  script->browse_answers.pop_front();
  return answer;
}
void fake_help(const std::string& key) { script->help_keys.push_back(key); }
int fake_notification(const std::string& message, bool) {
  script->notices.push_back(message);
  return 1;
}
int fake_multichoice(const std::string& question, const std::vector<std::string>& choices, int,
                     int escval, const std::string& helpkey, const std::string&, XYPair, bool) {
  std::string all;
  for (const std::string& c : choices) all += "/" + c;
  script->questions.push_back(question + all + "|" + helpkey);
  if (script->choice_answers.empty()) return escval;
  int answer = script->choice_answers.front();
  script->choice_answers.pop_front();
  return answer;
}

class FilePrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    // s is a member, so `s = Script{}` in a test overwrites it in place and this pointer stays
    // good.
    script = &s;
    // The fake keys are scripted input: someone is there to answer.
    scripted_key_input = true;
    set_fileprompt_io({fake_setkeys, fake_keyval, fake_strgrabber, fake_browse, fake_help,
                       fake_notification, fake_multichoice});
    // The process id and the test name keep test runs going on at the same time out of each
    // other's folders.
    dir = (fs::temp_directory_path() /
           ("qnd_fileprompt_" + std::to_string(get_process_id()) + "_" + std::string(::testing::UnitTest::GetInstance()
                                                ->current_test_info()
                                                ->name())))
              .string();
    // Clears what an aborted run with the same process id may have left, since a leftover file
    // could change the result of the existence tests.
    fs::remove_all(dir);
    fs::create_directories(dir + "/sub");
  }
  void TearDown() override {
    // The fakes are taken out before the pointer is cleared, because they use it without a check.
    reset_fileprompt_io();
    scripted_key_input = false;
    script = nullptr;
    fs::remove_all(dir);
  }
  // The first frame is read before the loop and only absorbs held keys.
  void frames(std::vector<InputFrame> list) {
    s.frames.push_back({});
    for (auto& f : list) s.frames.push_back(f);
  }
  void make_file(const std::string& path, const std::string& text = "x") {
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // return. Binary mode keeps "\r\n" as written, which the import test relies on.
    std::ofstream(path, std::ios::binary) << text;
  }
  // The folder goes in and out: the prompt may change it even when it returns "". The ".txt"
  // extension counts in the existence test but is not part of the returned path.
  std::string prompt(std::string& folder, bool check_exists = true, bool confirm = true,
                     const std::string& default_name = "") {
    return inputfilename("Save as?", ".txt", folder, "helpme", default_name, check_exists, confirm);
  }

  Script s;
  std::string dir;
};

// The second frame holds both text and enter. The result "report" shows that text typed in a frame
// is added before enter is acted on.
TEST_F(FilePrompt, TypedNameIsAcceptedWithoutExtension) {
  frames({{{}, "rep"}, {{kEnter}, "ort"}});
  std::string folder = dir;
  EXPECT_EQ(prompt(folder), dir + "/report");
  EXPECT_EQ(s.max_length_seen, 40);
  EXPECT_TRUE(s.notices.empty());
  EXPECT_TRUE(s.questions.empty());
}

// For a refused name the prompt stays open, the frames run out and fake_setkeys sends a cancel, so
// refusal shows up as "".
TEST_F(FilePrompt, NamesAreCleanedAndTrimmed) {
  struct Case {
    std::string typed;
    std::string expected;   // "" = not accepted
  } cases[] = {
      {"a:b*c?<d>", "abcd"},
      {"  spaced  ", "spaced"},
      {"   ", ""},
      {".", ""},    // the folder itself
      {" .. ", ""}, // its parent
      {std::string(50, 'n'), std::string(40, 'n')},
  };
  for (const Case& c : cases) {
    s = Script{};
    frames({{{kEnter}, c.typed}});
    std::string folder = dir;
    std::string result = prompt(folder);
    EXPECT_EQ(result, c.expected.empty() ? "" : dir + "/" + c.expected) << c.typed;
  }
}

// The second run clears the default with delete. Enter on the now empty name does not leave the
// prompt, so "new" can still be typed and accepted.
TEST_F(FilePrompt, DefaultNameAndDeleteKey) {
  frames({{{kEnter}, ""}});
  std::string folder = dir;
  EXPECT_EQ(prompt(folder, true, true, "given"), dir + "/given");

  s = Script{};
  frames({{{kDelete}, ""}, {{kEnter}, ""}, {{}, "new"}, {{kEnter}, ""}});
  EXPECT_EQ(prompt(folder, true, true, "given"), dir + "/new");
}

// With nobody left to type (no window, no replay, no scripted keys) the
// prompt is a cancel, whatever keys would come.
TEST_F(FilePrompt, NobodyToTypeANameIsACancel) {
  scripted_key_input = false;
  frames({{{}, "rep"}, {{kEnter}, "ort"}});
  std::string folder = dir;
  EXPECT_EQ(prompt(folder), "");
}

TEST_F(FilePrompt, CancelKeepsThePickedFolder) {
  s.browse_answers = {dir + "/sub"};
  // The empty frame serves the key read that follows the browser, so the cancel comes in a later
  // pass.
  frames({{{kTab}, ""}, {}, {{kCancel}, ""}});
  std::string folder = dir;
  EXPECT_EQ(prompt(folder), "");
  EXPECT_EQ(folder, dir + "/sub");
  ASSERT_EQ(s.browse_calls.size(), 1u);
  EXPECT_EQ(s.browse_calls[0], "10|" + dir + "||browse_for_folder");
  // Leaving reads the keys once more with text input off.
  EXPECT_FALSE(s.textinput.back());
}

// Two kinds of refusal in turn: a folder that does not exist, then the empty answer of a cancelled
// browser. Neither may change the folder, and the name can still be entered afterwards.
TEST_F(FilePrompt, RefusedFolderIsIgnored) {
  s.browse_answers = {dir + "/missing", ""};
  frames({{{kTab}, ""}, {}, {{kTab}, ""}, {}, {{kEnter}, "f"}});
  std::string folder = dir;
  EXPECT_EQ(prompt(folder), dir + "/f");
  EXPECT_EQ(folder, dir);
  EXPECT_EQ(s.browse_calls.size(), 2u);
}

TEST_F(FilePrompt, AcceptedFolderLetsTheNameStepRunInTheSameFrame) {
  s.browse_answers = {dir + "/sub"};
  // Focus on the folder line, use opens the browser; the keys read after it
  // are typed into the name and accepted in that same pass.
  frames({{{kUp}, ""}, {{kUse}, ""}, {{kEnter}, "zz"}});
  std::string folder = dir;
  EXPECT_EQ(prompt(folder), dir + "/sub/zz");
  EXPECT_EQ(s.browse_calls.size(), 1u);
}

// No browse answer is queued, so the browser counts as cancelled and the folder stays. Getting
// "ok" and not "ignoredok" shows that text typed in the frame that moves to the folder line does
// not reach the name.
TEST_F(FilePrompt, EnterOnTheFolderLineBrowsesInsteadOfAccepting) {
  frames({{{kUp}, "ignored"}, {{kEnter}, ""}, {}, {{kUp}, ""}, {{kEnter}, "ok"}});
  std::string folder = dir;
  EXPECT_EQ(prompt(folder), dir + "/ok");
  EXPECT_EQ(s.browse_calls.size(), 1u);
}

// A file is replaced by the folder it lies in, and an empty argument by the current folder. Both
// are written back through the reference, the second even though the prompt is cancelled.
TEST_F(FilePrompt, FolderArgumentThatIsAFileOrEmpty) {
  make_file(dir + "/sub/some.bin");
  frames({{{kEnter}, "a"}});
  std::string folder = dir + "/sub/some.bin";
  EXPECT_EQ(prompt(folder), dir + "/sub/a");
  EXPECT_EQ(folder, dir + "/sub");

  s = Script{};
  frames({{{kCancel}, ""}});
  std::string empty;
  prompt(empty);
  EXPECT_EQ(empty, fs::current_path().string());
}

// Help does not close the prompt; the cancel in the next frame does.
TEST_F(FilePrompt, HelpKey) {
  frames({{{kF1}, ""}, {{kCancel}, ""}});
  std::string folder = dir;
  EXPECT_EQ(prompt(folder), "");
  EXPECT_EQ(s.help_keys, std::vector<std::string>{"helpme"});
}

TEST_F(FilePrompt, ExistingFile) {
  make_file(dir + "/taken.txt");
  std::string folder = dir;

  // check_exists false: refused with a notice.
  frames({{{kEnter}, "taken"}, {{kCancel}, ""}});
  EXPECT_EQ(prompt(folder, false, true), "");
  EXPECT_EQ(s.notices, std::vector<std::string>{"taken.txt already exists"});

  // check_exists true without confirmation: accepted silently.
  s = Script{};
  frames({{{kEnter}, "taken"}});
  EXPECT_EQ(prompt(folder, true, false), dir + "/taken");
  EXPECT_TRUE(s.notices.empty());
  EXPECT_TRUE(s.questions.empty());

  // With confirmation: "No" goes on, "Yes" accepts.
  s = Script{};
  // 1 picks "No" and 0 picks "Yes". The second frame types nothing, so the name must survive the
  // "No" for the question to come up again.
  s.choice_answers = {1, 0};
  frames({{{kEnter}, "taken"}, {{kEnter}, ""}});
  EXPECT_EQ(prompt(folder, true, true), dir + "/taken");
  EXPECT_EQ(s.questions.size(), 2u);
  EXPECT_EQ(s.questions[0], "That already exists, overwrite?/Yes/No|");

  // The extension is part of the test: "taken" without ".txt" is free.
  s = Script{};
  frames({{{kEnter}, "taken"}});
  EXPECT_EQ(inputfilename("q", ".bmp", folder, "", "", false, false), dir + "/taken");
}

// ---- import_string_from_file ---------------------------------------------------------

TEST_F(FilePrompt, ImportReplacesOrAppends) {
  // Answer 0 appends on a new line and 1 replaces. The question is asked only if there is text to
  // lose, and the browser opens only after it is answered. The mixed line ends show that "\r\n"
  // arrives as "\n".
  make_file(dir + "/in.txt", "l1\r\nl2");
  struct Case {
    std::string before;
    std::vector<int> answers;
    std::vector<std::string> browse;
    std::string expected;
    size_t browse_calls;
  } cases[] = {
      {"", {}, {dir + "/in.txt"}, "l1\nl2", 1},
      {"old", {0}, {dir + "/in.txt"}, "old\nl1\nl2", 1},
      {"old", {1}, {dir + "/in.txt"}, "l1\nl2", 1},
      {"old", {-1}, {dir + "/in.txt"}, "old", 0},   // question cancelled
      {"old", {0}, {}, "old", 1},                   // browser cancelled
      {"old", {1}, {dir + "/none.txt"}, "", 1},     // unreadable: empty addition
  };
  for (const Case& c : cases) {
    s = Script{};
    s.choice_answers.assign(c.answers.begin(), c.answers.end());
    s.browse_answers.assign(c.browse.begin(), c.browse.end());
    std::string text = c.before;
    import_string_from_file(text);
    EXPECT_EQ(text, c.expected) << c.before;
    EXPECT_EQ(s.browse_calls.size(), c.browse_calls);
    if (!s.browse_calls.empty()) {
      EXPECT_EQ(s.browse_calls[0],
                "0|" + fs::current_path().string() + "|*.txt|import_string_from_file");
    }
    EXPECT_EQ(s.questions.size(), c.before.empty() ? 0u : 1u);
  }
  // The script still holds the records of the last case, which did ask a question, so at(0)
  // exists.
  EXPECT_EQ(s.questions.at(0),
            "Do you want to append to the text or replace it?/Append/Replace|"
            "import_string_from_file_append");
}

TEST(DecodeFilename, OnlyBytes127To160Change) {
  std::string all;
  for (int c = 32; c <= 255; c++) all += char(c);
  std::string decoded = decode_filename(all);
  ASSERT_EQ(decoded.size(), all.size());
  for (size_t i = 0; i < all.size(); i++) {
    // char may be signed, in which case byte 200 would read as -56 and miss the range test. At the
    // edges, 126 and 161 stay while 127 and 160 become '?'.
    int c = (unsigned char)all[i];
    EXPECT_EQ(decoded[i], c >= 127 && c <= 160 ? '?' : all[i]) << c;
  }
  EXPECT_EQ(decode_filename(""), "");
}

}  // namespace
