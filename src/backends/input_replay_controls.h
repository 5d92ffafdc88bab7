// The keys that steer a running replay, the replay's menu, and the modal
// services that these and the macro menu (backends/macros.h) run on.
#pragma once
#include <string>
#include <vector>

// By default the prompts, help viewer and file browser of the tools above
// (core/needs_debug.h, core/needs_menus.h, storage/fileprompt.h); tests put
// in scripted ones.
struct InputMenuServices {
  // The chosen index, or escval when cancelled.
  int (*multichoice_prompt)(const std::string& question, const std::vector<std::string>& choices,
                            int default_choice, int escval, const std::string& helpkey);
  void (*show_help_viewer)(const std::string& helpkey);
  // true when the user confirmed; text holds the answer.
  bool (*prompt_for_string)(std::string& text, const std::string& prompt, int max_length);
  // A file picked in the file browser, "" when cancelled.
  std::string (*browse_file)(const std::string& mask);
  // A file name typed by the user, without the extension; "" when cancelled.
  std::string (*input_filename)(const std::string& prompt, const std::string& ext);
};
extern InputMenuServices input_menu_services;

// The keys that steer a running replay (real keys, a new press or repeat):
// F1 help, Space the progress overlay, Cancel the menu, Left and Right the
// speed. The global keys call it every tick while a replay runs.
void replay_controls();
// Holds the replay and asks "Stop replaying recorded input?": resume, or end.
void replay_menu();
