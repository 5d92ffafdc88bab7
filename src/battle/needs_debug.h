// What battles ask of the editor link (src/debug).
#pragma once

// True when the game was started by the editor for a test play.
bool running_under_editor();
// Applies the lump changes the editor has announced, as far as a battle can
// take them (the rest wait for the map).
void reload_lumps_in_battle();
