// The replay controls and the replay menu, and the default modal services.
#include "backends/input_replay_controls.h"

#include <algorithm>

#include "backends/input_queries.h"
#include "backends/input_replay.h"
#include "backends/input_replay_controls_state.h"
#include "backends/input_state.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_menus.h"
#include "gfx/primitives.h"
#include "storage/fileprompt.h"

namespace {

int default_multichoice(const std::string& question, const std::vector<std::string>& choices,
                        int default_choice, int escval, const std::string& helpkey) {
  return multichoice_prompt(question, choices, default_choice, escval, helpkey);
}
std::string default_browse_file(const std::string& mask) {
  std::string start;
  return browse(0, start, mask, "", false, true);
}
std::string default_input_filename(const std::string& prompt, const std::string& ext) {
  std::string directory;
  return inputfilename(prompt, ext, directory, "", "");
}

}  // namespace

namespace input_replay_controls_state {

// The entries are matched to the fields of InputMenuServices by position, so a field added or
// moved there must be added or moved here too.
const InputMenuServices kDefaultServices = {default_multichoice, show_help_viewer,
                                            prompt_for_string, default_browse_file,
                                            default_input_filename};

}  // namespace input_replay_controls_state

using input_replay_controls_state::kDefaultServices;

namespace {

// A new press or a repeat of a code on the real keys of players 1 to 4.
bool real_press(int code) {
  return (player_keyval(code, 0, nullptr, 0, 0, true, true) & kKeyPressed) != 0;
}

// Set while replay_controls runs: the help and the menu it opens are modal, and a nested setkeys
// reaches the global keys again.
bool in_replay_controls = false;

void replay_help() {
  // True only when this call did the holding; a replay that was already paused must stay paused
  // when the help closes.
  const bool held_here = hold_replay();
  const bool overlay_was = replay_overlay();
  overlay_state.message.clear();
  set_replay_overlay(false);
  replay_speed = 1.0;
  input_menu_services.show_help_viewer("share_replay");
  // Reads the keys afresh while the replay is still held. replay_controls goes on to test Space,
  // Cancel and the arrows in the same call, and would otherwise see the press that closed the
  // viewer.
  setkeys(false);
  set_replay_overlay(overlay_was);
  if (held_here) resume_replay();
}

}  // namespace

InputMenuServices input_menu_services = kDefaultServices;

void replay_controls() {
  if (in_replay_controls) {
    debug_at_level(errShowBug, "REPLAY_CONTROLS: Reentry shouldn't happen");
    return;
  }
  in_replay_controls = true;
  if (real_press(scF1)) replay_help();
  if (real_press(scSpace)) set_replay_overlay(!replay_overlay());
  if (real_press(ccCancel)) replay_menu();
  if (real_press(ccLeft)) {
    set_replay_overlay(true);
    replay_speed *= 0.5;
  }
  if (real_press(ccRight)) {
    set_replay_overlay(true);
    replay_speed *= 2;
  }
  // From 1.0, three presses of Left reach 0.125 and nine of Right reach 512; further presses
  // change nothing.
  replay_speed = std::clamp(replay_speed, 0.125, 512.0);
  in_replay_controls = false;
}

void replay_menu() {
  const bool held_here = hold_replay();
  const double speed_was = replay_speed;
  replay_speed = 1.0;
  // Both the default choice and the cancel value are 0, so backing out of the prompt resumes the
  // replay.
  const int choice = input_menu_services.multichoice_prompt(
      "Stop replaying recorded input?", {"Resume Replay", "End Replay"}, 0, 0, "");
  if (choice == 1) {
    // Stopping sets the speed to 1.0 itself, so the saved speed is not put back and nothing is
    // resumed.
    stop_replaying_input("Playback cancelled.", 5);
    return;
  }
  replay_speed = speed_was;
  if (held_here) resume_replay();
}
