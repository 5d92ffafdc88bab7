// The game resolution, the zoom, user resizing of the window, the safe-zone
// margin, the depth of video pages, and the window settings that a game
// applies when it is loaded and that are saved when the program ends.
// (get_resolution, set_resolution, lock_resolution, unlock_resolution,
// resolution_unlocked and the page-depth switches are declared in
// core/needs_backends.h; `resolution` in backends/resolution.h.)
#pragma once
#include <cstdint>

#include "core/xypair.h"

struct RectType {
  int32_t x = 0, y = 0, wide = 0, high = 0;
};

// ---- State --------------------------------------------------------------------------------

extern XYPair min_resolution;        // lower limit of `resolution` while resizing is unlocked
extern int32_t resizing_unlocked;    // -1: the user may resize the window
extern int32_t window_resizable;     // the last answer of gfx_set_resizable
extern int32_t gfx_zoom;             // window pixels per game pixel, 1..16; 2 at start
extern int32_t display_is_up;        // -1 once the display started; before, changes are only remembered
// Set when the command line chose the zoom: games and "gfx.zoom" then leave it.
extern bool zoom_set_on_commandline;
// Set when the command line chose windowed or full screen.
extern bool fullscreen_set_on_commandline;
// Set (-1) when the user switched between windowed and full screen this run
// (post_event 1 and the menus); the game's own setting then no longer applies.
extern int32_t user_toggled_fullscreen;

// What a settings file or a game may set: the resolution from 10 x 10 (the
// smallest a game's own is taken at) up to 1280 x 960 (the largest screen a
// game's script may ask for), the zoom as set_scale_factor takes it, the
// margin in percent.
constexpr int kMinResolutionSide = 10;
constexpr int kMaxResolutionWidth = 1280, kMaxResolutionHeight = 960;
constexpr int kMaxZoom = 16;
constexpr int kMaxSafeZoneMargin = 10;
// A screen size in the general data (words 194, 195) beyond that largest
// would make pages of gigabytes: it is logged as refused and 320 x 200 is
// put in its place, so that every reader of the words sees what is shown.
// Sizes below 10 are left to the rules for them (the upgrader's defaults,
// and apply_vpage_bitdepth keeping the window as it is).
void check_game_resolution();
// "gfx.resolution_w" and "gfx.resolution_h" (default 320 x 200) and
// "gfx.zoom" (default 2), each within its limits.
XYPair configured_resolution();
int configured_zoom();

// ---- Zoom -----------------------------------------------------------------------------------

// Clamps the zoom to 1..16 and applies it; with change_windowsize the window
// grows or shrinks with it, otherwise it keeps its size in screen pixels and
// the resolution follows.
void set_scale_factor(int zoom, bool change_windowsize);
// The largest zoom, near `fraction` of the desktop, at which the game's
// resolution fits on the desktop (2 when the desktop size is unknown).
int automatic_scale_factor(double fraction);
// The same rule on given sizes, without asking anyone.
int scale_factor_for(XYPair desktop, XYPair game, double fraction);
// The desktop size in pixels (values below 1 when nobody can tell).
void get_desktop_size(int32_t* width, int32_t* height);

// ---- Pages ----------------------------------------------------------------------------------

// Takes a window size the user made, and brings every page to `resolution`.
void resize_video_pages();

// ---- Safe-zone margin ----------------------------------------------------------------------

// 0..10: percent of the screen.
int get_safe_zone_margin();
void set_safe_zone_margin(int step);

// ---- The game's window settings ---------------------------------------------------------

// After a game is loaded: its page depth, then (unless its resolution is
// degenerate) apply_game_window_settings.
void apply_vpage_bitdepth();
void apply_game_window_settings();
// When the program ends with settings saved: zoom and resolution.
void save_window_settings();
// When a game ends: its full-screen state, when the user changed it, goes to
// its settings file; the sharing of that state with the next game ends
// unless that game was asked for by this one.
void end_game_window_settings(bool next_game_requested);

// The game's resolution from the general data.
XYPair get_320x200_resolution();
XYPair get_base_resolution();
void get_game_view_offset(RectType* rect);
