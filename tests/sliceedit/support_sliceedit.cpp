/*
 * Replaces the global state and hooks that the slice editor reads, so a test decides what it sees.
 * Keys are written straight into real_input, the editor's prompts become functions that log each
 * question and take the next scripted answer, and pacing reads a counter instead of a real clock.
 * These functions take no context argument, so they find their script and counters in file-wide
 * variables; those hold one PromptScript and one TestScreen at a time. Both classes install their
 * hooks on construction and put things back on destruction.
 */
#include "sliceedit/support_sliceedit.h"


#include <stdexcept>

#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/mouse.h"
#include "backends/pacing.h"
#include "backends/presentation.h"
#include "backends/resolution.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/font.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "sliceedit/editor_prompts.h"
#include "slices/slice.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/sliceedit_state_hooks.h"

void input_reset() {
  reset_input_state();
  reset_mouse_state();
  // Slots count from 0 but the second argument counts from 1, so slot 0 gets 1 and slot 3 gets 4.
  for (int p = 0; p < 4; ++p) default_keybinds(real_input.keybinds[p], p + 1);
  for (auto& k : real_input.kb.keys) k = 0;
  real_input.kb.inputtext.clear();
  textinput_enabled = 1;
}

// Clears every key first, so nothing pressed in an earlier call lingers. The value 7 sets the
// three low bits, of which input_hold sets just the lowest.
void input_tick(std::initializer_list<int> pressed, const std::string& typed) {
  for (auto& k : real_input.kb.keys) k = 0;
  for (int sc : pressed) real_input.kb.keys[sc] = 7;
  real_input.kb.inputtext = typed;
}

// Adds to the present key state, so call it after input_tick, which would wipe it. A key already
// at 7 stays at 7.
void input_hold(std::initializer_list<int> held) {
  for (int sc : held) real_input.kb.keys[sc] |= 1;
}

MouseInfo& test_mouse() { return *readmousestate(); }

// ---- Prompts ----------------------------------------------------------------------------

namespace {

// Null while no PromptScript is alive; the PromptScript owns the record.
ScriptedPrompts* current = nullptr;

// Answers {1, 0} give 1, then 0, then -1 from there on. Callers turn the -1 into their own form of
// cancel.
int next_answer() {
  if (!current || current->answers.empty()) return -1;
  const int a = current->answers.front();
  current->answers.erase(current->answers.begin());
  return a;
}

int s_notification(const std::string& message) {
  if (current) current->notifications.push_back(message);
  return 0;
}
bool s_yes_no(const std::string& question, bool, bool) {
  if (current) current->questions.push_back(question);
  // Only 0 is yes, so 1 and an exhausted script both mean no.
  return next_answer() == 0;
}
int s_two_option(const std::string& question, const std::string&, const std::string&, int, int cancel) {
  if (current) current->questions.push_back(question);
  const int a = next_answer();
  return a < 0 ? cancel : a;
}
int s_multichoice(const std::string& question, const std::vector<std::string>& choices, int, int escval,
                  const std::string&) {
  if (current) {
    current->questions.push_back(question);
    current->choice_lists.push_back(choices);
  }
  const int a = next_answer();
  return a < 0 ? escval : a;
}
std::string s_inputfilename(const std::string&, const std::string&, std::string& directory,
                            const std::string&, const std::string&) {
  if (!current) return "";
  current->file_folders.push_back(directory);
  if (current->file_names.empty()) return "";
  std::string name = current->file_names.front();
  current->file_names.erase(current->file_names.begin());
  // An empty name is used up like any other, so a script can cancel one prompt and still answer
  // the next.
  if (name.empty()) return "";
  return directory.empty() ? name : directory + "/" + name;
}
void s_overlay(const std::string& text, double) {
  if (current) current->overlays.push_back(text);
}
void s_help(const std::string& key) {
  if (current) current->help_keys.push_back(key);
}

void s_warn(const std::string& message) {
  if (current) current->warnings.push_back(message);
}
// Leaves text alone when cancelled. An empty scripted answer still counts as an answer and returns
// true.
bool s_string_prompt(std::string& text, const std::string& prompt, int) {
  if (!current) return false;
  current->string_prompts.push_back(prompt);
  if (current->string_answers.empty()) return false;
  text = current->string_answers.front();
  current->string_answers.erase(current->string_answers.begin());
  return true;
}
std::string s_browse(int, std::string& start, const std::string&, const std::string&) {
  if (!current) return "";
  current->browse_starts.push_back(start);
  if (current->browse_answers.empty()) return "";
  std::string a = current->browse_answers.front();
  current->browse_answers.erase(current->browse_answers.begin());
  return a;
}
std::string s_multiline(const std::string& text, const std::string& helpkey) {
  if (!current) return text;
  current->multiline_texts.push_back(text);
  current->multiline_help_keys.push_back(helpkey);
  if (current->multiline_answers.empty()) return text;
  std::string a = current->multiline_answers.front();
  current->multiline_answers.erase(current->multiline_answers.begin());
  return a;
}

}  // namespace

PromptScript::PromptScript() : record(new ScriptedPrompts) {
  // Set before the prompts are installed, so they find their record from the first call.
  current = record;
  sliceedit_prompts = SliceEditPrompts{s_notification, s_yes_no,  s_two_option, s_multichoice,
                                       s_inputfilename, s_overlay, s_help, s_warn,
                                       s_string_prompt, s_browse, s_multiline};
}

PromptScript::~PromptScript() {
  // The real prompts return and current is cleared before the delete, so no prompt can reach a
  // freed record.
  reset_sliceedit_prompts();
  current = nullptr;
  delete record;
}

// ---- Screen -------------------------------------------------------------------------------

namespace {

double fake_now = 0;
int ticks_left = 0;
double fake_clock() { return fake_now; }
// A sleep of 0 or less counts as 1 ms, so time moves on at each call; 16 ms takes 100.0 to
// 100.016. With a limit of 300, the 301st sleep throws.
void fake_sleep(int ms) {
  fake_now += (ms > 0 ? ms : 1) / 1000.0;
  if (--ticks_left < 0) throw TickLimit{};
}
int32_t variable_resolution() { return -1; }

}  // namespace

TestScreen::TestScreen(int tick_limit) {
  headless_backend_install();
  gfx_supports_variable_resolution = variable_resolution;
  reset_gfxstate_for_tests();
  reset_presentation_state();
  reset_pacing_state();
  fake_now = 100.0;
  ticks_left = tick_limit;
  set_pacing_clock(fake_clock, fake_sleep);
  resolution = XYPair{320, 200};
  vpage_bitdepth = 8;
  vpage = 0;
  dpage = 1;
  // Fills master_palette, which the next two calls read.
  default_master_palette(master_palette);
  setpal(master_palette);
  DefaultUIColors(master_palette, uilook, boxlook);
  mode_setup();
  std::vector<int32_t> font;
  get_default_game_font(font);
  setfont(font);
  input_reset();
}

TestScreen::~TestScreen() {
  gfxio_state_stack.clear();
  reset_gfxstate_for_tests();
  reset_vpages_for_tests();
  reset_pacing_state();
  reset_presentation_state();
  headless_backend_uninstall();
  vpage_bitdepth = 8;
  // Keys set by one test must not reach the next.
  input_reset();
}

// ---- Trees ---------------------------------------------------------------------------------

Slice* make_root(std::initializer_list<int> child_types) {
  Slice* root = NewSliceByType(slContainer);
  root->Width = 320;
  root->Height = 200;
  root->Visible = 1;
  for (int t : child_types) add_child(root, t);
  return root;
}

Slice* add_child(Slice* parent, int type, int x, int y, int w, int h) {
  Slice* s = NewSliceByType(type, parent);
  // Position and size are written after creation, replacing whatever the type starts with.
  s->X = x;
  s->Y = y;
  s->Width = w;
  s->Height = h;
  s->Visible = 1;
  return s;
}
