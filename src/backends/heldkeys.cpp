// The held-keys display and the on-screen gamepad's visibility.
#include "backends/heldkeys.h"

#include <algorithm>
#include <string>

#include "backends/events.h"
#include "backends/input_state.h"
#include "backends/needs_game.h"
#include "backends/needs_menus.h"
#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/strutil.h"
#include "core/textcodes.h"
#include "gfx/font.h"
#include "gfx/gfxio.h"
#include "gfx/primitives.h"
#include "gfx/text.h"

// Keeps a fade time for each key and gamepad button, and answers whether the on-screen gamepad
// should show. show_held_keys reads the active input state, advances the fades, gathers the names
// of what is down or still fading, and draws them as one line. The fade arrays last between calls
// and move only when that function runs, so a pause in drawing freezes them. The gamepad half is
// separate: calc_virtual_gamepad_visible tries the script and battle state first and leaves the
// rest to virtual_gamepad_wanted_by_screen.
int32_t held_key_fade[128] = {};
int32_t held_joy_fade[4][37] = {};
VirtualGamepadState virtual_gamepad_state;

namespace {

constexpr int32_t kFadeMs = 400;
constexpr int32_t kRelEndAligned = 80800000;   // right edge on the page's right edge

// Advances one key's fade; true when it is to be shown.
bool advance_fade(int32_t word, int32_t down_ms, int32_t elapsed_ms, int32_t& fade) {
  // While a key is down, the fade is what is left of 400 ms after the time held. Released after
  // 150 ms it starts from 250 and stays visible that long; after 1000 ms it is -600, clamped to 0,
  // and the name goes at once.
  if (word != 0)
    fade = kFadeMs - down_ms;
  else
    fade -= elapsed_ms;
  if (fade < 0) fade = 0;
  return word != 0 || fade > 0;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // replaced again. The pattern must not be empty, because an empty one matches at any position
  // and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string short_key_name(int code) {
  std::string name = scancodename(code, false);
  // The two arrow codes leave before the shortening, which would cut a name like "Left" down to
  // "L", the same as a letter key.
  if (code == scLeft || code == scRight) return name;
  name = replace_all(name, "Left", "L");
  name = replace_all(name, "Right", "R");
  return replace_all(name, " ", "");
}

bool is_modifier(int code) {
  return code == 42 || code == 54 || code == 98 || code == 99 || code == 100 || code == 101;
}
// Combined and lock codes: they would only repeat what the real keys show.
bool is_hidden(int code) {
  return code == 29 || code == 56 || code == 58 || code == 69 || code == 70 || code == 97 ||
         code == 119 || code == 120;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

void show_held_keys(int32_t page) {
  InputState& in = active_input_state();
  const int32_t fading_colour = uilook[1];
  std::string modifiers, keys;

  KeyboardState& kb = in.kb;
  for (int k = 0; k < kKeyboardKeys; ++k) {
    // A key beyond the end of either vector counts as up, or as held for 0 ms.
    const int32_t word = k < static_cast<int>(kb.keys.size()) ? kb.keys[k] : 0;
    const int32_t down = k < static_cast<int>(kb.key_down_ms.size()) ? kb.key_down_ms[k] : 0;
    // The fade is advanced before the hidden codes are sorted out, so their counters run too
    // although their names are not drawn.
    if (!advance_fade(word, down, in.elapsed_ms, held_key_fade[k])) continue;
    std::string text = short_key_name(k);
    if (word == 0) text = fgcol_text(text, fading_colour);
    if (is_modifier(k))
      modifiers += " " + text;
    else if (!is_hidden(k))
      keys += " " + text;
  }

  for (int j = 0; j < 4; ++j) {
    JoystickState& joy = in.joys[j];
    const int count = std::min<int>(kJoystickKeys, static_cast<int>(joy.keys.size()));
    for (int i = 0; i < count; ++i) {
      const int32_t word = joy.keys[i];
      const int32_t down = i < static_cast<int>(joy.key_down_ms.size()) ? joy.key_down_ms[i] : 0;
      if (!advance_fade(word, down, in.elapsed_ms, held_joy_fade[j][i])) continue;
      // Button i has the code i + 127. Button 3 of pad 1 asks for the name of code 130, and a
      // "Gamepad " in it becomes "J1-".
      std::string text =
          replace_all(scancodename(i + 127, false), "Gamepad ", "J" + std::to_string(j) + "-");
      if (word == 0) text = fgcol_text(text, fading_colour);
      keys += " " + text;
    }
  }

  const std::string text = trimmed(modifiers + keys);
  if (text.empty()) return;
  TextSize size;
  text_layout_measure(size, text, 999999, 999999, 999999, font_or_default(1), true, false);
  // The box is two wider than the text, and the text ends one short of the right edge, which
  // leaves a column on both sides.
  rectangle_page(kRelEndAligned, 0, size.w + 2, 10, uilook[0], page);
  edgeprint(text, kRelEndAligned - 1, 0, uilook[13], page, true);
}

// The order of the tests is the precedence: hiding by script beats showing by script, and both
// beat the countdown and battle.
int32_t calc_virtual_gamepad_visible() {
  if (!running_on_mobile()) return 0;
  VirtualGamepadState& v = virtual_gamepad_state;
  if (v.forced_hidden) return 0;
  if (v.forced_shown) return -1;
  if (should_disable_virtual_gamepad()) return 0;
  if (v.show_countdown > 0) {
    // A call that gets this far uses up one count, so asking twice in a tick would halve the time
    // shown. Calls answered by an earlier test leave the countdown alone.
    v.show_countdown--;
    return -1;
  }
  if (v.in_battle) return -1;
  VirtualGamepadScreen screen;
  screen.textbox_showing = textbox_showing();
  screen.textbox_has_choices = textbox_choices_flag() != 0;
  screen.click_advances_textboxes = via_mouse_textbox_advance();
  screen.menu_with_controls_open = top_menu_shows_controls();
  screen.player_suspended = readbit(gen, 44, 1) != 0;
  screen.hide_when_suspended = should_hide_virtual_gamepad_when_suspendplayer();
  return virtual_gamepad_wanted_by_screen(screen) ? -1 : 0;
}

bool virtual_gamepad_wanted_by_screen(const VirtualGamepadScreen& s) {
  // A box advanced by touch needs no buttons, unless it asks for a choice
  // or a menu with controls is over it.
  if (s.click_advances_textboxes && s.textbox_showing)
    return s.textbox_has_choices || s.menu_with_controls_open;
  // From here on, a showing text box is one that clicks do not advance. It keeps the gamepad up
  // even while the player is suspended.
  if (!s.player_suspended || !s.hide_when_suspended || s.menu_with_controls_open) return true;
  return s.textbox_showing;
}

void show_virtual_gamepad() { GFX_ENTER(io_show_virtual_gamepad()); }
void hide_virtual_gamepad() { GFX_ENTER(io_hide_virtual_gamepad()); }
