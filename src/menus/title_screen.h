// The title screen that the title loop shows before the load menu, and the
// flip of a boolean game setting.
#pragma once
#include <string>

// Shows the game's title picture and caption until a key is pressed: true to
// go on to the game, false when the player chose to leave (cancel).
bool title_screen();
// Lets go of the title picture held while the title shows.
void release_title_screen();
// Flips the boolean setting at a node path of the game's general settings
// (a missing node starts from the setting's built-in default).
void toggle_general_reld_bool(const std::string& path);
