// The players' key bindings: the defaults, the gamepad layout that decides
// which face button confirms, and access to the active instance's bindings.
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "backends/screenshots.h"
#include "core/errors.h"
#include "core/strutil.h"
#include "storage/settings.h"

namespace {

void read_gamepad_layout() {
  const int asia = str2int(read_env_setting("asiabuttons"), 0);
  gamepad_layout = asia != 0 ? -1 : 0;
}

bool valid_player(int player) { return player >= 1 && player <= 4; }

}  // namespace

void default_keybinds(std::vector<Keybind>& binds, int player) {
  if (gamepad_layout == -2) read_gamepad_layout();
  // The swapped layout is the one where the right face button confirms.
  const int confirm = gamepad_layout == -1 ? joyB : joyA;
  const int back = gamepad_layout == -1 ? joyA : joyB;
  binds = {
      {joyUp, ccUp, 0},     {joyDown, ccDown, 0},   {joyLeft, ccLeft, 0},
      {joyRight, ccRight, 0}, {confirm, ccUse, 0},  {back, ccCancel, 0},
      {back, ccMenu, 0},    {joyStart, ccMenu, 0},  {back, ccFlee, 0},
  };
  if (player != 1) return;
  const Keybind keyboard[] = {
      {scUp, ccUp, 0},       {scDown, ccDown, 0},   {scLeft, ccLeft, 0},
      {scRight, ccRight, 0}, {scCtrl, ccUse, 0},    {scSpace, ccUse, 0},
      {scEnter, ccUse, 0},   {scAlt, ccMenu, 0},    {scAlt, ccCancel, 0},
      {scEsc, ccMenu, 0},    {scEsc, ccCancel, 0},  {scEsc, ccFlee, 0},
      {scTab, ccFlee, 0},
  };
  binds.insert(binds.end(), std::begin(keyboard), std::end(keyboard));
}

void flip_gamepad_buttons_by_layout() {
  gamepad_layout = -2;
  screenshot_settings_read = 0;
  for (InputState* st : {&real_input, &replay_input})
    for (int p = 1; p <= 4; ++p) default_keybinds(st->keybinds[p - 1], p);
}

std::vector<Keybind>* get_keymap(int player) {
  if (!valid_player(player)) {
    debug_at_level(8, "GET_KEYMAP: get_keymap bad player #" + std::to_string(player));
    player = 1;
  }
  return &active_input_state().keybinds[player - 1];
}

void set_keymap(int player, const std::vector<Keybind>& keymap) {
  if (!valid_player(player)) {
    debug_at_level(8, "SET_KEYMAP: set_keymap bad player #" + std::to_string(player));
    return;
  }
  active_input_state().keybinds[player - 1] = keymap;
}

void debug_screen_keymap() {
  std::vector<Keybind>& binds = active_input_state().keybinds[0];
  default_keybinds(binds, 1);
  // On tool screens Ctrl and Alt are modifiers of other keys, never Use or Menu.
  for (Keybind& b : binds) {
    if (b.scancode == scCtrl || b.scancode == scAlt || b.control == scCtrl ||
        b.control == scAlt)
      b = Keybind{0, 0, 0};
  }
}
