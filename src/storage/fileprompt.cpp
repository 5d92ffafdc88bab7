// The file and folder prompts. Each runs its own modal loop with the frame
// sequence of every menu: read keys, handle them, draw onto the drawing page,
// swap and show it, wait for the frame time.
#include "storage/fileprompt.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "core/strutil.h"
#include "storage/fileprompt_state.h"
#include "storage/folders.h"
#include "storage/needs_gfx.h"

namespace fileprompt_state {

const FilePromptIO default_io{setkeys,          keyval,       strgrabber,        browse,
                              show_help_viewer, notification, multichoice_prompt};
// A separate, changeable copy: replacing its members redirects the prompts' input and dialogs, and
// default_io keeps the originals for putting them back.
FilePromptIO io = default_io;

}  // namespace fileprompt_state

using fileprompt_state::io;

namespace {

// Key and control codes the prompt reads.
constexpr int cc_up = -2;
constexpr int cc_down = -3;
constexpr int cc_use = -6;
constexpr int cc_cancel = -9;
constexpr int scan_tab = 15;
constexpr int scan_space = 57;
constexpr int scan_f1 = 59;
constexpr int scan_delete = 83;
constexpr int scan_any_enter = 120;

// Limits the typed name alone; the extension is appended afterwards.
constexpr int max_name_length = 40;
constexpr double frame_ms = 55;

// Relative x positions: centred on the page; centred and clamped into the
// page with its left edge winning, so that a long line stays on screen.
constexpr int x_centred = 40400000;
constexpr int x_centred_on_screen = 131300000;

// A key value of 1 or less does not count as a press.
bool pressed(int code) { return io.keyval(code) > 1; }

// Falls back to "." on failure, so callers always have a non-empty folder to join names to.
std::string current_folder() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  return ec ? std::string(".") : dir;
}

// A bare name such as "foo.txt" has no parent part and so belongs to the current folder.
std::string folder_of_file(const std::string& path) {
  std::string parent = std::filesystem::path(normalize_path(path)).parent_path().string();
  return parent.empty() ? current_folder() : parent;
}

// Adds a slash only where dir lacks one: "maps" and "maps/" both give "maps/town". An empty dir
// would give "/town", at the root, so inputfilename fills in the directory before joining.
std::string join_name(const std::string& dir, const std::string& name) {
  if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) return dir + name;
  return dir + "/" + name;
}

// Strips spaces only, not tabs. For "  ab " first is 2 and last is 3, so two characters are kept;
// text of nothing but spaces gives "".
std::string trim_spaces(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

void draw_inputfilename(const std::string& query, const std::string& ext,
                        const std::string& directory, const std::string& name, bool focus_folder,
                        bool blink) {
  clear_page(dpage, uilook[0]);
  edgeprint(query, x_centred, 20, uilook[13], dpage, false, false);
  edgeprint("Output directory (TAB to select):", x_centred, 35, uilook[13], dpage, false, false);
  // The focused line alternates between two colours as blink flips each frame; the other line
  // keeps a steady one.
  const int focus_fg = blink ? uilook[3] : uilook[4];
  textcolor(focus_folder ? focus_fg : uilook[1], uilook[7]);
  printstr(decode_filename(directory), x_centred_on_screen, 45, dpage, false, 0);
  textcolor(focus_folder ? uilook[1] : focus_fg, uilook[7]);
  std::string line = name.empty() ? std::string("<type filename>") : name;
  line += "${K" + std::to_string(uilook[13]) + "}" + ext;
  printstr(line, x_centred_on_screen, 60, dpage, true, 0);
  // The page just drawn becomes the visible one, and the old visible page is cleared and drawn on
  // next turn. Showing before swapping would display the stale page.
  std::swap(vpage, dpage);
  setvispage(vpage);
  dowait();
}

}  // namespace

// For display only: the prompt goes on using the unaltered path to reach files.
std::string decode_filename(const std::string& name) {
  std::string out = name;
  for (char& ch : out) {
    // Where char is signed, byte 150 would compare as -106 and slip past the range test.
    unsigned char c = (unsigned char)ch;
    if (c >= 127 && c <= 160) ch = '?';
  }
  return out;
}

// Returns folder and name without ext, or "" on cancel, although existence is tested with ext
// added: "maps", "town" and ".txt" test "maps/town.txt" but return "maps/town". The chosen folder
// is written back to directory at once, so it stays changed even if the prompt is cancelled later.
std::string inputfilename(const std::string& query, const std::string& ext,
                          std::string& directory, const std::string& helpkey,
                          const std::string& default_name, bool check_exists,
                          bool confirm_overwrite) {
  std::string name = default_name;
  // The caller may pass a file's path, in which case its folder is the starting point.
  if (!directory.empty() && real_isfile(directory)) directory = folder_of_file(directory);
  if (directory.empty()) directory = current_folder();

  io.setkeys(true);
  bool focus_folder = false;
  bool blink = false;
  while (true) {
    setwait(frame_ms);
    io.setkeys(true);
    blink = !blink;
    // Nobody left to type a name (the replay that could has ended): as a cancel.
    if (pressed(cc_cancel) || modal_waits_unattended()) {
      io.setkeys(false);
      return "";
    }
    if (pressed(scan_f1)) io.show_help_viewer(helpkey);
    // With just two fields, up and down both simply switch to the other one.
    if (pressed(cc_up) || pressed(cc_down)) focus_folder = !focus_folder;

    bool folder_accepted = false;
    // Tab opens the folder browser from either field; the use, Enter and Space keys do so only
    // while the folder has focus, since in the name field they belong to typing and accepting.
    if (pressed(scan_tab) ||
        (focus_folder && (pressed(cc_use) || pressed(scan_any_enter) || pressed(scan_space)))) {
      // Browsing starts from a copy, so directory changes only once the pick proves to be a
      // writable folder. A rejected pick leaves both folder and focus as they were.
      std::string start = directory;
      std::string picked = io.browse(10, start, "", "browse_for_folder", false, true);
      if (!picked.empty() && isdir(picked) && diriswriteable(picked)) {
        directory = picked;
        folder_accepted = true;
        focus_folder = false;
      }
      // Polls again so that the Enter that opened the browser is not also taken below as accepting
      // the name, now that focus may have moved there.
      io.setkeys(true);
    }

    if (!focus_folder || folder_accepted) {
      io.strgrabber(name, max_name_length);
      if (pressed(scan_delete)) name.clear();
      // Runs on every editing turn, so default_name is filtered as well as typed text.
      name = fixfilename(name);
    }

    if (!focus_folder && pressed(scan_any_enter)) {
      std::string trimmed = trim_spaces(name);
      // "." and ".." would name the folder itself or its parent, not a file.
      if (!trimmed.empty() && trimmed != "." && trimmed != "..") {
        name = trimmed;
        std::string path = join_name(directory, name + ext);
        if (path_is_missing(path)) return join_name(directory, name);
        // With check_exists false an existing file is refused with a notice. With it true the name
        // is accepted, after a question if confirm_overwrite is set; any answer but Yes (0) keeps
        // the prompt open with the name intact.
        if (!check_exists) {
          io.notification(name + ext + " already exists", false);
        } else if (!confirm_overwrite) {
          return join_name(directory, name);
        } else if (io.multichoice_prompt("That already exists, overwrite?", {"Yes", "No"}, 1, -1,
                                         "", "", XYPair{}, false) == 0) {
          return join_name(directory, name);
        }
      }
      focus_folder = false;
    }

    draw_inputfilename(query, ext, directory, name, focus_folder, blink);
  }
}

// Text is assigned only at the very end, so leaving the question or the browser without a choice
// keeps it unchanged. Empty text skips the question. Appending puts a line feed between the two:
// "a" and a file holding "b" give "a", a line feed, then "b".
void import_string_from_file(std::string& text) {
  std::string kept;
  if (!text.empty()) {
    int choice = io.multichoice_prompt("Do you want to append to the text or replace it?",
                                       {"Append", "Replace"}, 0, -1,
                                       "import_string_from_file_append", "", XYPair{}, false);
    if (choice == 0)
      kept = text + "\n";
    else if (choice != 1)
      return;
  }
  std::string start = current_folder();
  std::string chosen = io.browse(0, start, "*.txt", "import_string_from_file", false, true);
  if (chosen.empty()) return;
  text = kept + string_from_textfile(chosen);
}
