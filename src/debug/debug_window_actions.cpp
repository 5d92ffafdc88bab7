#include "debug/debug_window_actions.h"

#include <string>

#include "backends/window_settings.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "debug/debug_state.h"

void toggle_window_resizability() {
  std::string word;
  if (resolution_unlocked()) {
    // Back to the game's own colour depth and window settings (its
    // resolution among them) before the size is fixed again.
    apply_vpage_bitdepth();
    lock_resolution();
    word = "NO";
  } else {
    unlock_resolution(0, 0);
    word = resolution_unlocked() ? "YES" : "NO";
  }
  show_debug_notice("Window resizable: " + word, 60);
}

void debug_menu_zoom(int factor) { set_scale_factor(factor, true); }
