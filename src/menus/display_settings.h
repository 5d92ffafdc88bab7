// The few window settings the menus change. These are the back end's own
// (backends/window_settings.h), declared again here because that header
// defines its own RectType and cannot be included beside core/needs_menus.h.
#pragma once
#include <cstdint>

// 0..10: percent of the screen.
int get_safe_zone_margin();
void set_safe_zone_margin(int step);
// Set (-1) when the user switched between windowed and full screen.
extern int32_t user_toggled_fullscreen;
