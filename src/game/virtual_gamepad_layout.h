// Which buttons the on-screen gamepad of touch devices offers: a layout of
// the game's mobile options, one for battles and one for everything else.
#pragma once
#include <string>

// Switches the on-screen gamepad to the layout of that name in the game's
// "mobile_options" ("virtual_gamepad_battle" in battle, "virtual_gamepad"
// otherwise): load_virtual_gamepad_buttons, which makes a missing layout.
void set_virtual_gamepad_layout(const std::string& name);
