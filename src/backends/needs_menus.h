// What the back ends ask of the menus (src/menus): the stuck-script dialog
// that the interrupting keypress opens, and what the on-screen gamepad's
// visibility reads of text boxes and menus.
#pragma once
#include <string>
#include <vector>

#include "backends/interrupt.h"

// The modal "A script is stuck" dialog over the text lines; the player's
// choice (Cancel is "Continue running").
StuckScriptChoice stuck_script_dialog(const std::vector<std::string>& lines);

// A text box is on screen; text boxes advance by click or touch.
bool textbox_showing();
bool via_mouse_textbox_advance();
// A menu is open and the top one does not hide the on-screen controls.
bool top_menu_shows_controls();
