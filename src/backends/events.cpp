// Back-end events and small queries.
#include "backends/events.h"

#include <array>

#include "backends/window_settings.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"
#include "storage/settings.h"

// Carries back-end events up to the program and answers small queries about keys, the window and
// attack records. A full-screen toggle, from a back end or a menu, ends in the same two flags. Key
// names come from two constant tables, one for keyboard and control codes and one for gamepad
// codes, and scancodename picks the table by range and makes up a numbered name where an entry is
// empty.
int32_t user_toggled_fullscreen = 0;

namespace {

// Names by code + 20 (so that the control codes -1..-9 share the table);
// codes without a name have no key.
const std::array<const char*, 142> key_names = [] {
  // 142 entries cover codes -20 to 121: code 121 lands on index 141, the last one. A higher code
  // needs a larger table and a wider range test in scancodename.
  std::array<const char*, 142> t{};
  t.fill("");
  auto set = [&t](int code, const char* name) { t[code + 20] = name; };
  const char* controls[] = {"Any Key", "Up", "Down", "Left", "Right", "Use", "Menu", "Flee",
                            "Cancel"};
  // Control codes count downwards: "Any Key" is -1 at index 19 and "Cancel" is -9 at index 11.
  for (int i = 0; i < 9; ++i) set(-1 - i, controls[i]);
  const char* first[] = {"None", "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=",
                         "Backspace", "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",
                         "[ Left Bracket", "] Right Bracket", "Enter", "Ctrl", "A", "S", "D", "F",
                         "G", "H", "J", "K", "L", "; Semicolon", "' Quote", "` Backquote",
                         "Left Shift", "\\ Backslash", "Z", "X", "C", "V", "B", "N", "M",
                         ", Comma", ". Period", "/ Slash", "Right Shift", "Numpad Asterisk",
                         "Unfiltered Alt", "Space", "Caps Lock", "F1", "F2", "F3", "F4", "F5",
                         "F6", "F7", "F8", "F9", "F10", "Num Lock", "Scroll Lock", "Home", "Up",
                         "Page Up", "Numpad Minus", "Left"};
  // The position in the list is the key code, so the list must keep exactly 76 names in this
  // order; one inserted name would shift all those after it.
  for (int code = 0; code <= 75; ++code) set(code, first[code]);
  const std::pair<int, const char*> rest[] = {
      {77, "Right"}, {78, "Numpad Plus"}, {79, "End"}, {80, "Down"}, {81, "Page Down"},
      {82, "Insert"}, {83, "Delete"}, {87, "F11"}, {88, "F12"}, {91, "Left Command/Win"},
      {92, "Right Command/Win"}, {93, "Context"}, {94, "F13"}, {95, "F14"}, {96, "F15"},
      {97, "Shift"}, {98, "Left Alt"}, {99, "Right Alt"}, {100, "Left Ctrl"},
      {101, "Right Ctrl"}, {102, "Numpad Slash"}, {103, "Numpad Enter"}, {104, "Numpad 7"},
      {105, "Numpad 8"}, {106, "Numpad 9"}, {108, "Numpad 4"}, {109, "Numpad 5"},
      {110, "Numpad 6"}, {112, "Numpad 1"}, {113, "Numpad 2"}, {114, "Numpad 3"},
      {115, "Numpad 0"}, {116, "Numpad Period"}, {117, "Print Screen"}, {118, "Pause"},
      {119, "Alt"}, {120, "Any Enter"}, {121, "Command/Win"}};
  // Codes in neither list, such as 76, keep the empty string and are shown as "Scancode 76".
  for (auto [code, name] : rest) set(code, name);
  return t;
}();

// By code - 128.
const char* const gamepad_names[24] = {
    "Gamepad A", "Gamepad B", "Gamepad X", "Gamepad Y", "Gamepad Left Stick",
    "Gamepad Right Stick", "Gamepad Back", "Gamepad Guide", "Gamepad Start", "Gamepad L1",
    "Gamepad R1", "Gamepad L2", "Gamepad R2", "", "", "", "Gamepad Left", "Gamepad Right",
    "Gamepad Up", "Gamepad Down", "Gamepad R Stick Left", "Gamepad R Stick Right",
    "Gamepad R Stick Up", "Gamepad R Stick Down"};

}  // namespace

int32_t post_event(int32_t event, int32_t value_a, int32_t value_b) {
  switch (event) {
    case 0:
      PostTerminateSignal();
      return 0;
    case 1:
      note_user_fullscreen_toggle();
      return 0;
    default:
      debugline("post_event: unknown event " + std::to_string(event) + " " +
                std::to_string(value_a) + " " + std::to_string(value_b));
      return INT32_MIN;
  }
}

void note_user_fullscreen_toggle() {
  user_toggled_fullscreen = -1;
  fullscreen_state_changed = true;
}

bool supports_fullscreen_toggle() { return true; }

bool try_get_fullscreen(bool& fullscreen) {
  WindowState* ws = gfx_getwindowstate();
  // structsize tells how much of the record the back end fills in; at 3 or less the full-screen
  // field is not relied on. When the result is false the caller's variable is left untouched.
  if (!ws || ws->structsize <= 3) return false;
  fullscreen = ws->fullscreen != 0;
  return true;
}

std::string scancodename(int code, bool long_form) {
  std::string name;
  if (code >= -9 && code <= 121) {
    name = key_names[code + 20];
  } else if (code >= 128 && code <= 163) {
    // The name table ends at code 151, while codes up to 163 still count as gamepad buttons.
    // Unnamed ones are numbered from 1: code 141 becomes "Gamepad Button 14" and code 152 "Gamepad
    // Button 25".
    if (code <= 151) name = gamepad_names[code - 128];
    if (name.empty()) return "Gamepad Button " + std::to_string(code - 127);
  }
  if (name.empty()) return "Scancode " + std::to_string(code);
  // A space in second place marks a symbol key's entry: "; Semicolon" gives ";" in short form and
  // "Semicolon" in long form. "Up" and "Page Up" do not match and pass through whole.
  if (name.size() > 2 && name[1] == ' ') return long_form ? name.substr(2) : name.substr(0, 1);
  return name;
}

void show_virtual_keyboard() {
  debugline("show_virtual_keyboard");
  io_show_virtual_keyboard();
}

void hide_virtual_keyboard() {
  debugline("hide_virtual_keyboard");
  io_hide_virtual_keyboard();
}

bool should_disable_virtual_gamepad() { return false; }
bool should_hide_virtual_gamepad_when_suspendplayer() { return false; }

bool attack_chain_target_check(std::span<const int32_t> attack) {
  // Words beyond the end of a short record read as 0, so an empty record passes the test instead
  // of being read out of bounds.
  auto word = [&attack](size_t i) { return i < attack.size() ? attack[i] : 0; };
  if (word(367)) return false;
  return word(27) != 5 && word(27) != 11;
}
