// Keys read outside the normal frame flow: the screenshot key F12 on every
// presented frame, and the direct device poll that lets the player break
// into a script that never waits (the stuck-script dialog).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- The screenshot key ------------------------------------------------------------------

extern std::vector<std::string> temp_screenshots;   // frames shot while F12 is held
extern int32_t screenshots_taken;                   // during the current F12 press
extern std::string last_screenshot_name;            // the first one, shortened
extern std::string unwritten_screenshot;            // one that could not be written

// Called with the page about to be presented. F12 leaves only its held bit in
// real_input, so no other code sees the press.
void screenshot_key_check(int32_t page);

// ---- Interrupting a script -----------------------------------------------------------------

struct InterruptCheckState {
  int32_t calls = 0;        // command steps since the clock was last read
  double next_check = 0;    // pacing clock (seconds) of the next device poll
};
extern InterruptCheckState interrupt_check_state;
// -1: the next poll only drains presses made before it.
extern int32_t ignore_next_interruption;

// The interpreter starts running scripts (also the script debugger closing):
// the next poll only drains, and none comes within 1.1 s.
void interrupt_checks_start();
// Polls keyboard and mouse directly (consuming their presses); true when a
// key or button was pressed. Page Up + Page Down + Esc ends the program.
bool interrupting_keypress();
// Called on every command step; true when the player stopped a script or
// entered the debugger.
bool interpreter_interrupt_check();
// The stuck-script dialog; true when a script was stopped or the debugger
// entered, false when the scripts continue.
bool script_interrupt();

// The dialog's choices, in menu order.
enum class StuckScriptChoice : int32_t {
  ContinueRunning = 0,
  StopThisScript = 1,
  StopAllScripts = 2,
  ExitGame = 3,
  EnterDebugger = 4,
};
// The dialog's text lines for a page `page_width` pixels wide.
std::vector<std::string> stuck_script_text_lines(const std::string& call_chain,
                                                 int32_t page_width);
// The y offset of the dialog's menu: just below the last text line.
int32_t stuck_script_menu_y(int32_t text_lines);

// What the dialog and the emergency exit reach beyond this library. The
// defaults: the menus' stuck-script dialog; exitprogram for "Exit game" and
// exit_saving_settings for the emergency exit. Tests replace them.
struct InterruptHooks {
  StuckScriptChoice (*run_dialog)(const std::vector<std::string>& lines) = nullptr;
  // Replaces the look at the keyboard (fuzzing and tests bound endless
  // scripts with it).
  bool (*keypress)() = nullptr;
  void (*exit_program)(int exit_code) = nullptr;
};
extern InterruptHooks interrupt_hooks;
