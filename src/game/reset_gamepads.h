// The game's gamepads as a reset leaves them: the remap tables of players 0
// to 3 and the on-screen gamepad's buttons, read from general.reld.
#pragma once
#include <string>

// Player 0's table from the "gamepad" node, also given to players 1 to 3;
// then each "/multiplayer_gamepads/player" child replaces its player's.
void reset_gamepad_remaps();
// The on-screen buttons from the "button" children of the named node under
// "mobile_options" (made with buttons 28 and 1 when missing); the buttons
// up to 5 without a child get 0. Then the gamepad is shown or hidden anew.
void load_virtual_gamepad_buttons(const std::string& node_name);
