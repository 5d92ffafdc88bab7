// The file-side prompts: opening a document with the system, saving a help
// text, and exporting a text to a file the user names.
#include <filesystem>
#include <fstream>
#include <string>

#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/process.h"
#include "debug/modal_prompts.h"
#include "menus/help_viewer.h"
#include "menus/needs_debug.h"
#include "storage/fileprompt.h"
#include "storage/folders.h"

namespace {
const std::string kPressAnyKey = "\nPress any key...";

void log_and_show(const std::string& message) {
  debug(message);
  notification(message + kPressAnyKey, false);
}

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool open_document(const std::string& path) {
  const std::string error = open_with_shell(path);
  if (error.empty()) return true;
  log_and_show("Couldn't open " + path + ": " + error);
  return false;
}

bool save_help_file(const std::string& helpkey, const std::string& text) {
  // The key becomes a file name: only plain keys are ever written.
  if (!help_key_saveable(helpkey)) {
    debug("save_help_file: refusing to save help under the key \"" + helpkey + "\"");
    return false;
  }
  const std::string dir = get_help_dir(helpkey + ".txt");
  if (!isdir(dir) && makedir(dir) != 0 && !isdir(dir)) {
    log_and_show(in_quotes(dir) + " does not exist and could not be created.");
    return false;
  }
  // The help reader looks for the key's file in this folder; the file name
  // is joined with the path separator of this system.
  const std::string file = add_trailing_slash(dir) + helpkey + ".txt";
  std::string trimmed = text;
  while (!trimmed.empty() &&
         (trimmed.back() == ' ' || trimmed.back() == '\r' || trimmed.back() == '\n'))
    trimmed.pop_back();
  // Written beside and renamed over, so a failed write keeps the old help.
  const std::string beside = file + ".saving";
  bool written;
  {
    std::ofstream out(beside, std::ios::binary | std::ios::trunc);
    out << trimmed << '\n';
    written = out.good();
  }
  std::error_code ec;
  if (written) std::filesystem::rename(beside, file, ec);
  if (!written || ec) {
    std::filesystem::remove(beside, ec);
    log_and_show("help file " + in_quotes(file) + " is not writeable.");
    return false;
  }
  return true;
}

void export_string_to_file(const std::string& text) {
  std::string folder;
  std::string file = inputfilename("Name of text file to export to?", ".txt", folder,
                                   "export_string_to_file", "", true, false);
  if (file.empty()) return;
  file += ".txt";
  if (isfile(file)) {
    const int answer = multichoice_prompt(
        in_quotes(decode_filename(file)) + " already exists. Do you want to overwrite it?",
        {"Yes", "No"}, 1, 1);
    if (answer != 0) return;
  }
  // A file that opens may still refuse the text (a full disk): only a
  // write that went through all the way, closing included, counts.
  bool written = false;
  if (fileiswriteable(file)) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    written = !out.fail();
  }
  log_and_show(written ? "Successfully wrote the text to " + in_quotes(file)
                       : "File " + in_quotes(file) + "  is not writeable");
}
