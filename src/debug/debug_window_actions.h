// The debug menu's window actions (kept apart from the menu headers).
#pragma once

// Locks or unlocks resizing of the window and says which in the notice.
void toggle_window_resizability();
void debug_menu_zoom(int factor);
