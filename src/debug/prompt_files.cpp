// The file-side prompts: opening a document with the system, saving a help
// text, and exporting a text to a file the user names.
#include <fstream>
#include <string>

#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/process.h"
#include "debug/modal_prompts.h"
#include "storage/fileprompt.h"
#include "storage/folders.h"

namespace {
const std::string kPressAnyKey = "\nPress any key...";

void log_and_show(const std::string& message) {
  debug(message);
  notification(message + kPressAnyKey, false);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool open_document(const std::string& path) {
  const std::string error = open_with_shell(path);
  if (error.empty()) return true;
  log_and_show("Couldn't open " + path + ": " + error);
  return false;
}

void save_help_file(const std::string& helpkey, const std::string& text) {
  const std::string dir = get_help_dir(helpkey + ".txt");
  if (!isdir(dir) && makedir(dir) != 0 && !isdir(dir)) {
    log_and_show(quoted(dir) + " does not exist and could not be created.");
    return;
  }
  // The help reader looks for the key's file in this folder; the file name
  // is joined with the path separator of this system.
  const std::string file = add_trailing_slash(dir) + helpkey + ".txt";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    log_and_show("help file " + quoted(file) + " is not writeable.");
    return;
  }
  std::string trimmed = text;
  while (!trimmed.empty() &&
         (trimmed.back() == ' ' || trimmed.back() == '\r' || trimmed.back() == '\n'))
    trimmed.pop_back();
  out << trimmed << '\n';
}

void export_string_to_file(const std::string& text) {
  std::string folder;
  std::string file = inputfilename("Name of text file to export to?", ".txt", folder,
                                   "export_string_to_file", "", true, false);
  if (file.empty()) return;
  file += ".txt";
  if (isfile(file)) {
    const int answer = multichoice_prompt(
        quoted(decode_filename(file)) + " already exists. Do you want to overwrite it?",
        {"Yes", "No"}, 1, 1);
    if (answer != 0) return;
  }
  std::string message;
  if (fileiswriteable(file)) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    message = "Successfully wrote the text to " + quoted(file);
  } else {
    message = "File " + quoted(file) + "  is not writeable";
  }
  log_and_show(message);
}
