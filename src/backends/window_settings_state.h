// The window settings' module state, shared with the module's tests: whether
// the full-screen choice is shared with the game started from this one, and
// the settings file that keeps deciding it.
#pragma once
#include <string>

namespace window_settings_state {

extern bool shared_fullscreen_setting;
extern bool share_fullscreen_with_next_game;
extern std::string fullscreen_settings_file;

}  // namespace window_settings_state
