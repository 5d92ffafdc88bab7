// Which buttons the on-screen gamepad of touch devices offers: a layout of
// the game's mobile options, one for battles and one for everything else.
#pragma once
#include <string>

// Switches the on-screen gamepad to the layout of that name in the game's
// "mobile_options" ("virtual_gamepad_battle" in battle, "virtual_gamepad"
// otherwise). A missing layout is made with the Enter and Esc buttons. Its
// "button" children give the scancodes of buttons 0, 1, 2 ...; buttons up to
// 5 without one get 0. Then the gamepad is shown or hidden anew.
void set_virtual_gamepad_layout(const std::string& name);
