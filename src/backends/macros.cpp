// The macro key and the macro menu.
#include "backends/macros.h"

#include <string>
#include <vector>

#include "backends/display_needs.h"
#include "backends/input_record.h"
#include "backends/input_replay.h"
#include "backends/input_replay_controls.h"
#include "backends/input_update.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/strutil.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

bool in_macro_controls = false;

namespace {

constexpr const char* kMacroExt = ".qndkeys";

// The position in this list is the number macro_menu tests: 0 cancels, 1 loads, 2 records. The
// entries that need a recording come last, as 3 to 5, so leaving them out doesn't shift the
// others.
std::vector<std::string> menu_choices(bool have_macro) {
  std::vector<std::string> choices = {"Cancel", "Load macro from file", "Start recording macro"};
  if (have_macro) {
    choices.push_back("Play back last recorded macro");
    choices.push_back("Play back last recorded macro # times");
    choices.push_back("Save last recorded macro to file");
  }
  return choices;
}

void dim_page(int page) {
  const Frame* fr = vpage_frame(page);
  if (!fr) return;
  fuzzyrect(0, 0, fr->w, fr->h, uilook[0], page, 40);
}

void load_macro() {
  const std::string picked = input_menu_services.browse_file("*.qndkeys");
  if (picked.empty()) return;
  // The picked file replaces the last recorded macro, which is the one played back from then on;
  // an empty answer leaves it alone.
  if (!copyfile(picked, macro_file)) showerror_at("Couldn't make a copy of " + picked, false, false);
}

void save_macro() {
  const std::string name =
      input_menu_services.input_filename("Input a filename to save to", kMacroExt);
  if (name.empty()) return;
  if (!copyfile(macro_file, name + kMacroExt))
    showerror_at("Couldn't write to " + name + kMacroExt, false, false);
}

// Asks for the number of passes; true when playback was started.
bool play_macro_repeatedly() {
  std::string answer;
  input_menu_services.prompt_for_string(answer, "Number of macro repetitions?", 40);
  const int32_t times = str2int(answer, -1);
  if (times < 1) return false;
  show_overlay_message("Replaying macro " + std::to_string(times) + " time(s)", 3.0);
  start_replaying_input(macro_file, times);
  return true;
}

}  // namespace

void macro_controls() {
  // Stays set while the menu is open, so macro_controls_unless_busy called from inside it does
  // nothing instead of opening a second menu.
  in_macro_controls = true;
  if (recording_running()) {
    stop_recording_input("Recorded macro, Shift/Ctrl+F11 to play", 1);
  } else if (replay_running()) {
    show_overlay_message("Ended macro playback early", 2.0);
    stop_replaying_input("", 5);
  } else {
    macro_menu();
  }
  in_macro_controls = false;
}

void macro_controls_unless_busy() {
  if (!in_macro_controls) macro_controls();
}

void macro_menu() {
  // A running replay or recording is set aside before the menu asks for input, and handed back
  // once the menu has closed.
  hold_replay();
  if (recording_running()) suspend_input_recording();

  enter_palette_override();
  const int spare = allocatepage();
  // The spare page keeps the undimmed picture. Each pass starts from it, because dimming vpage
  // again would darken it further with every load or save.
  copy_between_pages(vpage, spare);

  int default_choice = 3;
  for (;;) {
    copy_between_pages(spare, vpage);
    dim_page(vpage);
    // Looked up anew in each pass, since a load can create the file: after the first one the menu
    // grows from three entries to six.
    const bool have_macro = isfile(macro_file);
    std::string prompt = "Macro Recording & Replay\n(See F1 help file for information.)";
    if (!have_macro) prompt += "\nNo macro recorded yet.";
    const int choice = input_menu_services.multichoice_prompt(prompt, menu_choices(have_macro),
                                                              default_choice, 0,
                                                              "share_macro_menu");
    // After a load or save the menu opens again on the entry just used.
    default_choice = choice;
    if (choice == 1) {
      load_macro();
      continue;
    }
    if (choice == 5) {
      save_macro();
      continue;
    }
    if (choice == 2) {
      show_overlay_message("Recording macro, Shift/Ctrl+F11 to stop", 2.0);
      start_recording_input(macro_file);
    } else if (choice == 3) {
      show_overlay_message("Replaying macro", 3.0);
      start_replaying_input(macro_file, 1);
    } else if (choice == 4) {
      // The result is not needed: a count below 1 starts nothing, and the menu closes either way.
      play_macro_repeatedly();
    }
    break;
  }

  // The picture must be copied back before the spare page is freed, as vpage still holds the
  // dimmed one.
  copy_between_pages(spare, vpage);
  free_page(spare);
  restore_post_flash_palette();
  // Whatever is held now runs again, also what was held before the menu.
  resume_replay();
  if (input_recording.paused) resume_input_recording();
}
