// The file and folder prompts: a full-screen prompt for an output file name
// and folder, the import of a text file into a string, and a printable form
// of file names.
#pragma once
#include <string>
#include <vector>

#include "core/xypair.h"

// Lets the user type a file name and pick an output folder. Returns
// directory + "/" + name (without ext), or "" when the user cancels.
// `directory` gives the starting folder (a file stands for its folder, ""
// for the current one) and receives the folder the user picked, even on
// cancel. `ext` (".bmp") is shown after the name and is part of the
// existence test. An existing file is refused with a notification when
// check_exists is false; otherwise it is accepted, after asking first when
// confirm_overwrite is true.
std::string inputfilename(const std::string& query, const std::string& ext,
                          std::string& directory, const std::string& helpkey,
                          const std::string& default_name, bool check_exists = true,
                          bool confirm_overwrite = true);

// Lets the user choose a ".txt" file and puts its contents into text,
// replacing it or appended after a line feed (asked when text is not empty).
// Nothing changes when the user cancels.
void import_string_from_file(std::string& text);

// The name with every byte from 127 to 160 replaced by "?".
std::string decode_filename(const std::string& name);

// The input and modal services the prompts run on. By default they are the
// back end's keys and the menus' and prompts' own (core/needs_backends.h,
// needs_menus.h, needs_debug.h); tests put in scripted ones.
struct FilePromptIO {
  void (*setkeys)(bool enable_textinput);
  int (*keyval)(int code);
  bool (*strgrabber)(std::string& text, int max_length);
  std::string (*browse)(int mode, std::string& default_path, const std::string& fmask,
                        const std::string& helpkey, bool fade_in, bool allow_cancel);
  void (*show_help_viewer)(const std::string& helpkey);
  int (*notification)(const std::string& message, bool shrink);
  int (*multichoice_prompt)(const std::string& question, const std::vector<std::string>& choices,
                            int default_choice, int escval, const std::string& helpkey,
                            const std::string& extra_message, XYPair position,
                            bool mouse_driven);
};
