// The questions, notices and pickers the slice editor asks through. By
// default they are the prompts of the menus and debug tools; tests put in
// scripted answers, so the editor's own logic can be checked without the
// screens behind them.
#pragma once
#include <string>
#include <vector>

struct SliceEditPrompts {
  int (*notification)(const std::string& message);
  bool (*yes_no)(const std::string& question, bool default_yes, bool cancel_means_yes);
  int (*two_option)(const std::string& question, const std::string& option0,
                    const std::string& option1, int default_choice, int cancel_choice);
  int (*multichoice)(const std::string& question, const std::vector<std::string>& choices,
                     int default_choice, int escval, const std::string& helpkey);
  // Returns the folder + "/" + name without the extension, or "" on cancel.
  std::string (*inputfilename)(const std::string& query, const std::string& ext,
                               std::string& directory, const std::string& helpkey,
                               const std::string& default_name);
  void (*overlay_message)(const std::string& text, double seconds);
  void (*help)(const std::string& helpkey);
  // A notice that waits for a key.
  void (*warn)(const std::string& message) = nullptr;
  // A one-line text prompt; false when cancelled.
  bool (*string_prompt)(std::string& text, const std::string& prompt, int max_length) = nullptr;
  // The file browser; "" when cancelled.
  std::string (*browse_file)(int mode, std::string& default_path, const std::string& fmask,
                             const std::string& helpkey) = nullptr;
  // The full-screen multi-line text editor; the text as left.
  std::string (*multiline)(const std::string& text, const std::string& helpkey) = nullptr;
};
extern SliceEditPrompts sliceedit_prompts;
