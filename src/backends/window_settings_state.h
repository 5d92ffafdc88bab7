// The window settings' module state, shared with the module's tests: whether
// the full-screen choice is shared with the game started from this one (the
// settings file that keeps deciding it is storage's fullscreen_settings_file).
#pragma once

namespace window_settings_state {

extern bool shared_fullscreen_setting;
extern bool share_fullscreen_with_next_game;

}  // namespace window_settings_state
