// Two visual aids of the input layer: the held-keys display drawn onto
// presented pages of a screen recording, and whether the on-screen gamepad
// of touch devices should show.
#pragma once
#include <cstdint>

// ms that each released key stays on show; they fade only while drawn.
extern int32_t held_key_fade[128];
extern int32_t held_joy_fade[4][37];

// The names of held (and just released) keys in a box at the page's top
// right: modifiers first, then keys and gamepad buttons.
void show_held_keys(int32_t page);

// What scripts set to steer the on-screen gamepad. The game state owns it;
// the main loop compares answers to call the back end on changes only.
struct VirtualGamepadState {
  int32_t forced_hidden = 0;
  int32_t forced_shown = 0;
  int32_t show_countdown = 0;   // ticks
  int32_t in_battle = 0;
};
extern VirtualGamepadState virtual_gamepad_state;

int32_t calc_virtual_gamepad_visible();

// What the screen shows, for the on-screen gamepad's last rules: a text box
// and how it advances, the top open menu, and the player's suspension.
struct VirtualGamepadScreen {
  bool textbox_showing = false;
  bool textbox_has_choices = false;
  bool click_advances_textboxes = false;
  bool menu_with_controls_open = false;   // the top menu does not hide the controls
  bool player_suspended = false;
  bool hide_when_suspended = false;
};
// Whether those call for the gamepad (once no script or battle decided).
bool virtual_gamepad_wanted_by_screen(const VirtualGamepadScreen& screen);
void show_virtual_gamepad();
void hide_virtual_gamepad();
