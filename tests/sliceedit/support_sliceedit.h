// What the slice editor tests share: one tick's keys and mouse set
// directly, scripted answers for the editor's prompts, a screen of video
// pages on the headless back end with a clock that moves only when pacing
// sleeps, and small trees.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "core/needs_backends.h"

struct Slice;

// ---- Input of one tick ------------------------------------------------------------

void input_reset();
// The listed scancodes are pressed this tick (new press, held); every other
// key is up. typed is this tick's text.
void input_tick(std::initializer_list<int> pressed, const std::string& typed = "");
// Keys held since an earlier tick, without a new press.
void input_hold(std::initializer_list<int> held);
MouseInfo& test_mouse();

// ---- Prompts ------------------------------------------------------------------------

// Every prompt of the editor is answered from here and recorded.
struct ScriptedPrompts {
  std::vector<std::string> notifications;
  std::vector<std::string> questions;   // yes/no, two-option and multichoice questions
  std::vector<std::string> overlays;
  std::vector<std::string> help_keys;
  std::vector<std::vector<std::string>> choice_lists;
  // Answers, taken in order (0 is "Yes" or the first choice); when they run
  // out: cancel.
  std::vector<int> answers;
  // What the file-name prompt answers (the folder is prepended as the real
  // prompt does); none left or empty: cancelled.
  std::vector<std::string> file_names;
  std::vector<std::string> file_folders;   // the folder each prompt started in
  std::vector<std::string> warnings;       // notices that wait for a key
  // Text prompts: each asked prompt is recorded; answers are taken in
  // order, none left: cancelled.
  std::vector<std::string> string_prompts;
  std::vector<std::string> string_answers;
  // The file browser: the start paths it was given and what it answers
  // (none left: cancelled).
  std::vector<std::string> browse_starts;
  std::vector<std::string> browse_answers;
  // The multi-line editor: the texts and help keys it was opened with, and
  // what it returns (none left: the text unchanged, as after Cancel).
  std::vector<std::string> multiline_texts;
  std::vector<std::string> multiline_help_keys;
  std::vector<std::string> multiline_answers;
};
// Installs the scripted prompts; the destructor puts the real ones back.
class PromptScript {
 public:
  PromptScript();
  ~PromptScript();
  PromptScript(const PromptScript&) = delete;
  PromptScript& operator=(const PromptScript&) = delete;
  ScriptedPrompts* operator->() { return record; }
  ScriptedPrompts* record;
};

// ---- A screen ---------------------------------------------------------------------------

// The headless back end, 320 x 200 8-bit pages, the default palette and UI
// colours, and frame pacing on a fake clock. Pacing throws TickLimit once
// tick_limit ticks passed, so a loop that never ends fails its test instead
// of hanging it.
struct TickLimit {};
class TestScreen {
 public:
  explicit TestScreen(int tick_limit = 2000);
  ~TestScreen();
  TestScreen(const TestScreen&) = delete;
  TestScreen& operator=(const TestScreen&) = delete;
};

// ---- Trees -------------------------------------------------------------------------------

// A visible 320 x 200 Container with a child of each type given.
Slice* make_root(std::initializer_list<int> child_types = {});
Slice* add_child(Slice* parent, int type, int x = 0, int y = 0, int w = 10, int h = 10);
