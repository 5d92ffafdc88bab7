// The screenshot key and the interruption of stuck scripts.
#include "backends/interrupt.h"

#include <algorithm>

#include "backends/input_queries.h"
#include "backends/input_replay.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/needs_debug.h"
#include "backends/needs_game.h"
#include "backends/needs_menus.h"
#include "backends/needs_script.h"
#include "backends/pacing.h"
#include "backends/quit_request.h"
#include "backends/screenshots.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/os.h"
#include "core/strutil.h"
#include "gfx/gfxio.h"
#include "gfx/text.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

// Handles input that can't wait for the per-tick update: F12 as a page is presented, and presses
// polled from the devices while a script runs. For scripts, interpreter_interrupt_check limits how
// often the devices are read, interrupting_keypress polls them, and script_interrupt shows the
// dialog and acts on the choice. The globals carry state between calls, so interrupt_checks_start
// has to come before scripts resume, or a press meant for something else can open the dialog. An
// empty entry in interrupt_hooks falls back to the default function.
std::vector<std::string> temp_screenshots;
int32_t screenshots_taken = 0;
std::string last_screenshot_name;
std::string unwritten_screenshot;
InterruptCheckState interrupt_check_state;
int32_t ignore_next_interruption = 0;
InterruptHooks interrupt_hooks;

namespace {

StuckScriptChoice default_dialog(const std::vector<std::string>& lines) {
  return stuck_script_dialog(lines);
}
void default_exit(int exit_code) { exitprogram(false, exit_code); }
// The way out the player forces (Page Up + Page Down + Esc, or the window's
// close button) keeps what an orderly quit keeps of the window settings.
void default_emergency_exit(int exit_code) { exit_saving_settings(exit_code); }

StuckScriptChoice run_dialog(const std::vector<std::string>& lines) {
  return (interrupt_hooks.run_dialog ? interrupt_hooks.run_dialog : default_dialog)(lines);
}
void end_program(int exit_code) {
  (interrupt_hooks.exit_program ? interrupt_hooks.exit_program : default_exit)(exit_code);
}
void end_program_saving_settings(int exit_code) {
  (interrupt_hooks.exit_program ? interrupt_hooks.exit_program : default_emergency_exit)(exit_code);
}

// Player 0 merges all four players, and the last argument selects real_input even during a replay,
// so a recorded F12 takes no screenshot.
int real_key_bits(int code) { return player_keyval(code, 0, nullptr, 0, 0, true, true); }

std::string extension_without_dot(const std::string& filename) {
  const size_t dot = filename.rfind('.');
  return dot == std::string::npos ? "" : filename.substr(dot + 1);
}

void save_temp_screenshots() {
  for (const std::string& temp : temp_screenshots) {
    // The extension comes from the file on disk, because screenshot() was given a name without
    // one; "x.png" yields "png".
    renamefile(temp, next_screenshot_filename() + "." + extension_without_dot(temp));
    screenshots_taken++;
  }
  temp_screenshots.clear();
}

void discard_temp_screenshots() {
  for (const std::string& temp : temp_screenshots) killfile(temp);
  temp_screenshots.clear();
}

void enter_script_debugger() { script_debugger_break(); }

}  // namespace

void screenshot_key_check(int32_t page) {
  // A value of 1 means held without a press: the frame is only kept aside. Bit 2 means a press:
  // frames kept so far become permanent and a new shot is taken. Zero means released: frames still
  // pending are deleted. A short tap therefore leaves one file, however many frames were presented
  // during it.
  const int f12 = real_key_bits(scF12);
  const bool chord = (real_key_bits(scCtrl) & 1) || (real_key_bits(scShift) & 1) ||
                     (real_key_bits(scLeftShift) & 1) || (real_key_bits(scRightShift) & 1);
  if (f12 && chord) {
    // Ctrl+F12 and Shift+F12 belong to other tools.
  } else if (f12 == 1) {
    // The process id keeps running copies of the program from overwriting each other's frames.
    // With two frames pending, process 4120 writes "4120_tempscreen3".
    const std::string name = tmpdir + std::to_string(get_process_id()) + "_tempscreen" +
                             std::to_string(temp_screenshots.size() + 1);
    const std::string written = screenshot(name, page, false);
    if (!written.empty()) temp_screenshots.push_back(written);
  } else if (f12 & 2) {
    // Pending frames are renamed before the new shot, so they take the earlier file names.
    save_temp_screenshots();
    const std::string written = screenshot("", page, false, &unwritten_screenshot);
    // Only a file that was written counts as saved.
    if (!written.empty()) {
      if (screenshots_taken == 0) last_screenshot_name = text_truncate_width(written, 150);
      screenshots_taken++;
    }
  } else if (!f12) {
    discard_temp_screenshots();
    // The message names the first file and counts the others: three saved files give "Saved
    // <first> and 2 more".
    if (screenshots_taken == 1)
      show_overlay_message("Saved screenshot " + last_screenshot_name, 1.5);
    else if (screenshots_taken >= 2)
      show_overlay_message("Saved " + last_screenshot_name + " and " +
                               std::to_string(screenshots_taken - 1) + " more",
                           1.5);
    else if (!unwritten_screenshot.empty())
      show_overlay_message("Could not save screenshot " + text_truncate_width(unwritten_screenshot, 150), 1.5);
    // This branch runs on every presented page while F12 is up, so the count and the failed name
    // must be cleared here or the message would be shown again each time.
    screenshots_taken = 0;
    unwritten_screenshot.clear();
  }
  // Stripping the press bits consumes the press; a second page presented in the same tick would
  // otherwise save another permanent shot for it.
  if (static_cast<int>(real_input.kb.keys.size()) > scF12) real_input.kb.keys[scF12] &= 1;
}

void interrupt_checks_start() {
  // Any nonzero value makes interpreter_interrupt_check throw away the result of its next poll and
  // then reset this to 0.
  ignore_next_interruption = -1;
  interrupt_check_state.next_check = pacing_now() + 1.1;
}

bool interrupting_keypress() {
  const double started = pacing_now();
  io_pollkeyevents();
  int32_t keys[128] = {};
  int32_t mx = 0, my = 0, wheel = 0, buttons = 0, clicks = 0;
  {
    // If the guard isn't obtained, the arrays stay zero and the devices count as idle. The inner
    // scope ends the guard before the replay, exit and dialog code below.
    GfxEnter guard;
    if (guard) {
      io_keybits(keys);
      io_mousebits(&mx, &my, &wheel, &buttons, &clicks);
    }
  }
  const double took = pacing_now() - started;
  if (took > 0.005)
    debugline("INTERRUPTING_KEYPRESS() took " + std::to_string(static_cast<int>(took * 1000)) +
              "ms");

  // In an automated run the replay stands in for the person at the keys:
  // each poll takes one recorded tick, so that a replay can break into a
  // stuck script and then answer the dialog. Only a press at the real
  // devices ends the replay.
  bool replayed_press = false;
  if (autotest_mode && replay_running()) {
    replay_input_tick();
    const std::vector<int32_t>& recorded = replay_input.kb.keys;
    // Both bounds are needed, since the recorded array may be shorter or longer than the 128
    // device words.
    for (size_t a = 0; a < recorded.size() && a < 128; ++a) {
      replayed_press = replayed_press || (recorded[a] & 2);
      if (a == scPageUp || a == scPageDown || a == scEsc) keys[a] |= recorded[a];
    }
  }

  // The page keys need only be held, but Esc needs a value above 1, so a resting Esc (1) doesn't
  // trigger the exit. The quit flag works without any key, which is why this comes before the
  // press test.
  if (((keys[scPageUp] & 1) && (keys[scPageDown] & 1) && keys[scEsc] > 1) || getquitflag()) {
    setquitflag(true);
    end_program_saving_settings(0);
    return true;   // only reached when a test replaced the exit
  }

  bool pressed = clicks != 0;
  // Only bit 2 counts. A key held since before the poll has the word 1 and interrupts nothing.
  for (int32_t word : keys) pressed = pressed || (word & 2);
  if (!pressed) return replayed_press;

  if (recording_running()) stop_recording_input("Recording ended by interrupting keypress", 5);
  if (replay_running()) stop_replaying_input("Replay ended by interrupting keypress", 5);
  return true;
}

bool interpreter_interrupt_check() {
  InterruptCheckState& s = interrupt_check_state;
  // The first 249 calls return without reading the clock; the 250th resets the counter and goes
  // on. This keeps the cost per command step low.
  if (++s.calls <= 249) return false;
  s.calls = 0;
  if (pacing_now() <= s.next_check) return false;

  const bool pressed = interrupt_hooks.keypress ? interrupt_hooks.keypress() : interrupting_keypress();
  if (pressed && ignore_next_interruption == 0) {
    debug("Script interpreter: received interruption");
    return script_interrupt();
  }
  if (pressed) debugline("Script interpreter: ignoring interruption");
  // One poll uses up the ignore request, whether or not it found a press.
  ignore_next_interruption = 0;
  s.next_check = pacing_now() + 0.1;
  return false;
}

std::vector<std::string> stuck_script_text_lines(const std::string& call_chain,
                                                 int32_t page_width) {
  const std::string text =
      "A script may be stuck in an infinite loop. Press F1 for more help\n\n"
      "  Call chain (current script last):\n" +
      call_chain;
  // Characters are 8 pixels wide: a 320-pixel page gives 304 / 8 = 38 columns. Narrow pages never
  // go below 80 / 8 = 10.
  const int width = std::max(page_width - 16, 80) / 8;
  std::vector<std::string> lines;
  split(wordwrap(text, width, "\n"), lines, "\n");
  return lines;
}

// One line puts the menu at y 38, and each further line adds 10, so five lines give 78.
int32_t stuck_script_menu_y(int32_t text_lines) { return 38 + 10 * (text_lines - 1); }

bool script_interrupt() {
  // Script timing is halted while the dialog waits for the player; start_script_timing below must
  // be reached on every path that returns.
  stop_script_timing();
  debug("Script interrupted: " + script_debugger_call_chain(false, 0));
  const XYPair res = get_resolution();
  const std::vector<std::string> lines =
      stuck_script_text_lines(script_debugger_call_chain(true, 0), res.w);

  bool result = false;
  switch (run_dialog(lines)) {
    case StuckScriptChoice::ContinueRunning:
      break;
    case StuckScriptChoice::StopThisScript:
      killscriptthread();
      result = true;
      break;
    case StuckScriptChoice::StopAllScripts:
      killallscripts();
      result = true;
      break;
    case StuckScriptChoice::ExitGame:
      debug("script_interrupt: User opted to quit");
      end_program(1);
      result = true;   // only reached when a test replaced the exit
      break;
    case StuckScriptChoice::EnterDebugger:
      enter_script_debugger();
      result = true;
      break;
  }
  // Measured from the moment the dialog closes, so the next poll is 1.1 s away however long it
  // stayed open.
  interrupt_check_state.next_check = pacing_now() + 1.1;
  start_script_timing();
  return result;
}
