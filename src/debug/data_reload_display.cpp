// The display side of a general-data reload, kept apart from the menus'
// headers.
#include "backends/window_settings.h"

void reapply_game_display(bool window) {
  apply_vpage_bitdepth();
  if (window) apply_game_window_settings();
}
