// What the display and input halves of the framebuffer back end share.
#pragma once
#include <cstdint>

#include "backends/fb/gfx_fb.h"

// Decides the window or full-screen geometry for `fs` (-1 full screen, 0 a
// window) and opens it when something changed. False when the screen could
// not be opened.
bool gfx_fb_set_screen_mode(int32_t fs);
// Gives the library the title and, on an 8-bit screen, every fb_palette entry.
void gfx_fb_restore_title_and_palette();
void gfx_fb_setwindowed(int32_t windowed);

// The cursor rule: shown for visibility -1, and for -2 in a window.
bool fb_cursor_rule_shows();
void fb_apply_cursor_rule();

// Input half (gfx_fb_input.cpp).
extern int32_t fullscreen_toggle_pending;
void gfx_fb_setup_input_slots();
