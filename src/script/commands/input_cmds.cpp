// Key and gamepad queries by player, key names, typed text and the
// on-screen gamepad's visibility.
#include <cstdint>
#include <cstring>
#include <string>

#include "backends/events.h"
#include "backends/heldkeys.h"
#include "backends/input_state.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "core/needs_backends.h"
#include "core/needs_script.h"
#include "game/main_loop_requests.h"
#include "game/walkabouts.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_backends.h"
#include "script/script_errors.h"
#include "script/script_keys.h"
#include "script/script_profiling.h"

namespace {

// The three key commands share this value and test different bits of it: 6 gives 1 for both
// cmd_keypressed and cmd_keynewlypressed, 2 gives 1 for the first alone, and 1 gives 0 for both.
int32_t key_bits() {
  virtual_gamepad_state.show_countdown = 9;  // a script reading keys keeps the on-screen pad up
  return script_keyval(command_arg(0), command_arg(1));
}
void cmd_keypressed() { command_result = key_bits() >= 2 ? 1 : 0; }
void cmd_keynewlypressed() { command_result = (key_bits() >> 2) & 1; }
void cmd_keystate() { command_result = key_bits(); }

// Both checks come before the write, so a refused call leaves the plotstring as it was. Codes from
// -9 to 163 pass.
void cmd_keyname() {
  int32_t str = command_arg(0), code = command_arg(1);
  if (!valid_plotstring(str, serrBound)) return;
  if (!bounds_check_arg(code, -9, 163, "scancode", "", serrBadOp)) return;
  plotstrings[size_t(str)].text = scancodename(code, command_arg(2) != 0);
}

// Players 0 and 1 both have the first gamepad, 2 to 4 the others; higher
// numbers have none.
const JoystickInfo* player_gamepad(bool& ok) {
  // ok tells a refused number from a valid one without a gamepad: 7 returns null with ok true, 16
  // returns null with ok false. On null the callers leave command_result alone.
  int32_t player = command_arg(0);
  ok = bounds_check_arg(player, 0, 15, "player number", "", serrBadOp);
  if (!ok || player > 4) return nullptr;
  return joystick_info(player);
}

void cmd_gamepadname() {
  int32_t str = command_arg(0), player = command_arg(1);
  if (!valid_plotstring(str, serrBadOp)) return;
  // Cleared before the player is checked, so a refused player or a missing gamepad leaves an empty
  // string and not a stale name.
  plotstrings[size_t(str)].text.clear();
  if (!bounds_check_arg(player, 0, 15, "player number", "", serrBadOp) || player > 4) return;
  // strnlen stops at the end of the array, so a name that fills it without a terminating zero is
  // still read within bounds.
  if (const JoystickInfo* j = joystick_info(player))
    plotstrings[size_t(str)].text = std::string(j->name, strnlen(j->name, sizeof j->name));
}
void cmd_gamepadbuttons() {
  bool ok = false;
  if (const JoystickInfo* j = player_gamepad(ok)) command_result = j->num_buttons;
}
void cmd_gamepadaxes() {
  bool ok = false;
  if (const JoystickInfo* j = player_gamepad(ok)) command_result = j->num_axes;
}
void cmd_gamepadhats() {
  bool ok = false;
  if (const JoystickInfo* j = player_gamepad(ok)) command_result = j->num_hats;
}

void cmd_getinputtext() {
  int32_t str = command_arg(0);
  if (!valid_plotstring(str, serrBound)) return;
  // While text input is off the string keeps its text and the script gets an error.
  if (text_input_wanted)
    plotstrings[size_t(str)].text = getinputtext();
  else
    scripterr_filtered(current_command_name() +
                           ": 'get input text' needs to be enabled with 'enable input text'",
                       serrBadOp);
}
void cmd_enableinputtext() { text_input_wanted = command_arg(0) != 0; }
void cmd_inputtextenabled() { command_result = text_input_wanted ? 1 : 0; }

void cmd_touchkeyboard() {
  int32_t str = command_arg(0);
  if (!valid_plotstring(str, serrBound)) return;
  // The keyboard takes the pad's place on the screen; the mark says so, so
  // that the display update afterwards shows the pad again when it should.
  hide_virtual_gamepad();
  virtual_gamepad_shown = false;
  // The string's present text is what the keyboard starts from, and the result is written back
  // over it.
  std::string& text = plotstrings[size_t(str)].text;
  untimed([&] { text = touch_virtual_keyboard(text, command_arg(1), ""); });
  update_virtual_gamepad_display();
}

void cmd_gamepadkeyboard() {
  // The string and the second argument sit in the same places for both commands, so the touch
  // version can read them directly. The player argument is ignored on this path.
  if (running_on_mobile()) {
    cmd_touchkeyboard();
    return;
  }
  int32_t str = command_arg(0), player = command_arg(2);
  if (!valid_plotstring(str, serrBound)) return;
  // A bad player number does not stop the command: 4, for instance, is logged and becomes -1.
  if (player < -1 || player > 3) {
    debugline("WARNING: gamepad_virtual_keyboard: can't get arrowset for multi_player " +
              std::to_string(player));
    player = -1;
  }
  std::string& text = plotstrings[size_t(str)].text;
  untimed([&] { text = gamepad_virtual_keyboard(text, command_arg(1), player); });
}

// The two forced fields are written as a pair, so that showing and hiding are not both forced.
// cmd_automaticpad clears both.
void cmd_alwaysshowpad() {
  virtual_gamepad_state.forced_shown = -1;
  virtual_gamepad_state.forced_hidden = 0;
}
void cmd_alwayshidepad() {
  virtual_gamepad_state.forced_shown = 0;
  virtual_gamepad_state.forced_hidden = -1;
}
void cmd_automaticpad() {
  virtual_gamepad_state.forced_shown = 0;
  virtual_gamepad_state.forced_hidden = 0;
}

}  // namespace

// The handlers are local to this source file, so registration here is what lets scripts reach them
// by number.
void register_input_commands() {
  register_command(676, cmd_keypressed);
  register_command(677, cmd_keynewlypressed);
  register_command(747, cmd_keystate);
  register_command(692, cmd_keyname);
  register_command(678, cmd_gamepadname);
  register_command(679, cmd_gamepadbuttons);
  register_command(680, cmd_gamepadaxes);
  register_command(681, cmd_gamepadhats);
  register_command(531, cmd_getinputtext);
  register_command(532, cmd_enableinputtext);
  register_command(533, cmd_inputtextenabled);
  register_command(556, cmd_gamepadkeyboard);
  register_command(599, cmd_touchkeyboard);
  register_command(576, cmd_alwaysshowpad);
  register_command(577, cmd_alwayshidepad);
  register_command(578, cmd_automaticpad);
}
