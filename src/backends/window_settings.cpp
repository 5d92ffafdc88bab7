// Resolution, zoom and window settings.
#include "backends/window_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/backend_choice.h"
#include "backends/display_needs.h"
#include "backends/display_startup.h"
#include "backends/events.h"
#include "backends/resolution.h"
#include "backends/window_settings_state.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/numformat.h"
#include "core/rounding.h"
#include "core/strutil.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "storage/settings.h"

// Decides the size and depth of the video pages and hands zoom, full-screen and safe-zone choices
// to the graphics back end. The shared state is resolution: set_resolution, unlock_resolution and
// a user's window resize change it, and resize_video_pages then brings the pages and the slice
// tree root into line. For a game, apply_vpage_bitdepth checks the screen size, converts the pages
// and calls apply_game_window_settings, which locks resizing, takes the game's resolution, then
// picks the zoom and the full-screen state. end_game_window_settings keeps or drops the
// full-screen sharing for the next game.
XYPair min_resolution{0, 0};
// -1 after unlock_resolution, even on a back end with a fixed size; window_resizable holds what
// the back end answered instead.
int32_t resizing_unlocked = 0;
int32_t window_resizable = 0;
int32_t gfx_zoom = 2;
int32_t display_is_up = 0;
bool zoom_set_on_commandline = false;
bool fullscreen_set_on_commandline = false;

namespace window_settings_state {

// A game started from this one may share its full-screen choice: the first
// game's settings file then keeps deciding.
bool shared_fullscreen_setting = false;
// Written at the end of one game's apply_game_window_settings and read at the start of the next
// one's, so it must outlive the game that set it.
bool share_fullscreen_with_next_game = false;

}  // namespace window_settings_state

using namespace window_settings_state;

namespace {

std::string xy(XYPair p, const char* sep) {
  return std::to_string(p.w) + sep + std::to_string(p.h);
}

bool is_view(const Frame* f) { return f->flags & FRAME_ISVIEW; }
// Exempt pages keep both their size and their depth when the other pages are changed.
bool is_exempt(const Frame* f) { return f->flags & FRAME_NOCONVERT; }

// Width, then height, as the game's general data holds them; gen must have at least 196 entries.
XYPair game_resolution() { return {gen[194], gen[195]}; }

}  // namespace

bool resolution_unlocked() { return resizing_unlocked != 0; }

// Does nothing on a back end with a fixed size. Each side is raised to the minimum on its own:
// with a minimum of 320 x 200, a request for 300 x 240 gives 320 x 240.
void set_resolution(int width, int height) {
  if (!gfx_supports_variable_resolution()) return;
  if (debugging_io) debugline("set_resolution " + std::to_string(width) + "*" + std::to_string(height));
  resolution = {std::max(width, min_resolution.w), std::max(height, min_resolution.h)};
  if (display_is_up) {
    XYPair ignored;
    gfx_get_resize(&ignored);   // a resize the user made before now is dropped
    resize_video_pages();
    // Not skippable, so the frame-skip test cannot hold back the first frame at the new size.
    setvispage(vpage, false);
  }
}

void lock_resolution() {
  if (debugging_io) debugline("lock_resolution()");
  resizing_unlocked = 0;
  window_resizable = gfx_set_resizable(0, 0, 0);
  // Without this a later set_resolution would still raise small sizes to the old minimum.
  min_resolution = {0, 0};
}

void unlock_resolution(int min_width, int min_height) {
  resizing_unlocked = -1;
  min_resolution = {min_width, min_height};
  if (!gfx_supports_variable_resolution()) {
    window_resizable = 0;
    return;
  }
  if (debugging_io)
    debugline("unlock_resolution(" + std::to_string(min_width) + "," + std::to_string(min_height) + ")");
  window_resizable = gfx_set_resizable(-1, min_width, min_height);
  // The current size may lie below the new minimum: 320 x 200 with a minimum of 400 x 180 becomes
  // 400 x 200.
  resolution = {std::max(resolution.w, min_resolution.w), std::max(resolution.h, min_resolution.h)};
  resize_video_pages();
}

// Works in two passes, because resizing puts a new Frame in the table and leaves views pointing at
// the old one: first the ordinary pages are replaced, then the views whose base was replaced are
// made again. setvispage calls this after each frame it presents, so pages already at the right
// size are left alone.
void resize_video_pages() {
  XYPair new_size;
  if (gfx_get_resize(&new_size)) {
    resolution = new_size;
    show_overlay_message(xy(resolution, " x "), 0.7);
  }
  // The old pointers are kept for comparison with each view's base. They must not be dereferenced
  // after the first pass, since the Frames may have been released.
  const std::vector<Frame*> before(vpages.begin(), vpages.end());
  std::vector<bool> replaced(vpages.size(), false);
  for (size_t i = 0; i < vpages.size(); ++i) {
    Frame* f = vpages[i];
    if (!f || is_view(f) || is_exempt(f)) continue;
    if (f->w == resolution.w && f->h == resolution.h) continue;
    // frame_assign releases the old Frame; the page table held its only
    // counted reference unless someone else holds it too.
    frame_assign(&vpages[i], frame_resized(f, resolution.w, resolution.h, 0, 0, uilook[0]));
    replaced[i] = true;
  }
  for (size_t i = 0; i < vpages.size(); ++i) {
    Frame* f = vpages[i];
    if (!f || !is_view(f)) continue;
    bool base_replaced = false;
    for (size_t j = 0; j < before.size(); ++j)
      if (replaced[j] && before[j] == f->base) base_replaced = true;
    if (base_replaced) frame_assign(&vpages[i], compat_page_view());
  }
  UpdateSliceTreeRootSize(false);
}

XYPair configured_resolution() {
  return {read_config_int_within("gfx.resolution_w", 320, kMinResolutionSide, kMaxResolutionWidth),
          read_config_int_within("gfx.resolution_h", 200, kMinResolutionSide, kMaxResolutionHeight)};
}

void check_game_resolution() {
  if (gen.size() <= 195) return;
  const XYPair g = game_resolution();
  // One side over its limit is enough to replace both, so a valid height is not kept beside a
  // replaced width.
  if (g.w <= kMaxResolutionWidth && g.h <= kMaxResolutionHeight) return;
  debug("check_game_resolution: the game's screen size " + xypair_size_str(g) + " is larger than " +
        xypair_size_str({kMaxResolutionWidth, kMaxResolutionHeight}) + "; using 320*200");
  gen[194] = 320;
  gen[195] = 200;
}

int configured_zoom() { return read_config_int_within("gfx.zoom", 2, 1, kMaxZoom); }

// ---- Zoom ----------------------------------------------------------------------------------

void set_scale_factor(int zoom, bool change_windowsize) {
  zoom = std::clamp(zoom, 1, kMaxZoom);
  debugline("Setting graphics scaling to x" + std::to_string(zoom) +
            " change_windowsize=" + std::to_string(change_windowsize ? -1 : 0));
  gfx_zoom = zoom;
  if (!display_is_up) return;   // gfx_backend_preinit hands it over

  if (change_windowsize) {
    // This back-end function is optional; when it is null, control falls through to the "zoom"
    // option below.
    if (gfx_set_window_size) {
      gfx_set_window_size(-1, -1, zoom);
      resize_video_pages();
      return;
    }
  } else {
    WindowState* ws = gfx_getwindowstate();
    // structsize tells how far the back end's record reaches, so it is tested before the window
    // fields are read.
    if (ws && ws->structsize > 7) {
      debugline(" ...current window size " + std::to_string(ws->window_width) + "," +
                std::to_string(ws->window_height));
      // The window keeps its size and the resolution follows from it: 960 x 600 at zoom 3 gives
      // 320 x 200. At zoom 4 it gives 240 x 150, which is raised to 320 x 200.
      XYPair r{ws->window_width / zoom, ws->window_height / zoom};
      const bool too_small = r.w < 320 && r.h < 200;
      r = {std::max(r.w, 320), std::max(r.h, 200)};
      if (gfx_set_window_size) {
        gfx_set_window_size(r.w, r.h, zoom);
        resize_video_pages();
        return;
      }
      if (too_small) {
        debugline(" ...too small, increasing res");
        set_resolution(r.w, r.h);
      }
    }
  }
  if (gfx_setoption) gfx_setoption("zoom", std::to_string(zoom).c_str());
  resize_video_pages();
}

// Asks up to three sources in turn, moving on while either side is below 1. The result can still
// be 0 x 0, for which scale_factor_for answers 2.
void get_desktop_size(int32_t* width, int32_t* height) {
  int32_t w = 0, h = 0;
  if (gfxbackend == "sdl2") gfx_get_screen_size(&w, &h);
  if (w < 1 || h < 1) {
    int ow = 0, oh = 0;
    get_screen_size(&ow, &oh);
    w = ow;
    h = oh;
  }
  if (w < 1 || h < 1) {
    debugline("Falling back to gfx_get_screen_size");
    gfx_get_screen_size(&w, &h);
  }
  debugline("Desktop resolution: " + std::to_string(w) + "*" + std::to_string(h));
  *width = w;
  *height = h;
}

// Finds the zoom at which the game fills about the given fraction of the desktop, then lowers it
// until the window fits. For a 1920 x 1080 desktop, a 320 x 200 game and 0.8, the height allows
// 4.32 and the width 4.8, so the zoom is 4. For 1280 x 800 and 1.0 it starts at 4, but 800 rows
// exceed the 780 usable, so it becomes 3.
int scale_factor_for(XYPair desktop, XYPair game, double fraction) {
  if (desktop.w < 1 || desktop.h < 1) return 2;
  // Before a game is loaded its resolution reads 0 x 0; dividing by it would
  // make an infinite zoom, so the standard size stands in.
  if (game.w < 1 || game.h < 1) game = {320, 200};
  const double fit = std::min(desktop.h * fraction / game.h, desktop.w * fraction / game.w);
  // Nearest integer, halves to the even neighbour (the default rounding mode).
  const int z = static_cast<int>(std::nearbyint(std::min(fit, 1e6)));
  const int n = std::max(z, 1);
  auto fits = [&](int m) {
    // Twenty rows of the desktop are kept free. The product is 64-bit because m can start as high
    // as 1000000.
    return int64_t(game.w) * m <= desktop.w && int64_t(game.h) * m <= desktop.h - 20;
  };
  if (fits(n)) return n;
  if (z < 2) return 1;
  for (int m = n - 1; m >= 1; --m)
    if (fits(m)) return m;
  return 1;
}

int automatic_scale_factor(double fraction) {
  int32_t w = 0, h = 0;
  get_desktop_size(&w, &h);
  debugline("automatic_scale_factor(" + format_significant(fraction, 7) + "), screen size: " +
            std::to_string(w) + "*" + std::to_string(h));
  return scale_factor_for({w, h}, game_resolution(), fraction);
}

// ---- Safe-zone margin ----------------------------------------------------------------------

int get_safe_zone_margin() {
  // The back end holds the step as a float fraction, and most steps over 100
  // are a little below it there (0.03f is 0.0299999...): taking the floor
  // would read back one step less than was set, and a step up would stick.
  const double percent = double(gfx_get_safe_zone_margin()) * 100;
  return std::clamp(round_half_even_int32(percent), 0, kMaxSafeZoneMargin);
}

void set_safe_zone_margin(int step) {
  gfx_set_safe_zone_margin(float(std::clamp(step, 0, kMaxSafeZoneMargin)) / 100.0f);
}

// ---- Page depth ----------------------------------------------------------------------------

namespace {

// Moves the video pages to a new depth: a view is made again on the page it
// shows, any other page (but the exempt ones) is changed by `convert`.
template <typename Convert>
void set_vpage_depth(int depth, Convert convert) {
  // Nothing is touched when the depth is unchanged, which matters for the switch to 8 bits, as
  // that blanks the pages.
  if (vpage_bitdepth == depth) return;
  vpage_bitdepth = depth;
  for (size_t i = 0; i < vpages.size(); ++i) {
    Frame* f = vpages[i];
    if (!f || is_exempt(f)) continue;
    if (is_view(f)) {
      frame_assign(&vpages[i], compat_page_view());
      continue;
    }
    // The Frame is changed in place, so its table entry stays as it is, unlike in
    // resize_video_pages.
    convert(f);
  }
}

}  // namespace

void switch_to_32bit_vpages() {
  set_vpage_depth(32, [](Frame* f) { frame_convert_to_32bit(f, draw_palette); });
}

// The picture is not converted back: each page is cleared to the background colour uilook[0] and
// has to be drawn again.
void switch_to_8bit_vpages() {
  set_vpage_depth(8, [](Frame* f) {
    frame_drop_surface(f);
    if (f->surf) {
      const RGBcolor c = draw_palette[uilook[0] & 255];
      // Packed with alpha in the top byte: a 255, r 16, g 32, b 48 gives 0xFF102030.
      gfx_surfaceFill(int32_t(uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b),
                      nullptr, f->surf);
    } else {
      frame_clear(f, uilook[0]);
    }
  });
}

// ---- The game's window settings -------------------------------------------------------------

XYPair get_320x200_resolution() { return {std::min(gen[194], 320), std::min(gen[195], 200)}; }

XYPair get_base_resolution() {
  if (preference_bit(56)) return game_resolution();
  return get_320x200_resolution();
}

// Centres the base area on the part of the game's screen within 320 x 200. With preference bit 56
// set, a 640 x 400 game gives the corners -160, -100 and 480, 300; with it clear both sizes are
// equal and the offset is 0, 0.
void get_game_view_offset(RectType* rect) {
  const XYPair base = get_base_resolution();
  const XYPair compat = get_320x200_resolution();
  const int32_t x = (compat.w - base.w) / 2, y = (compat.h - base.h) / 2;
  *rect = {x, y, x + base.w, y + base.h};
}

void apply_vpage_bitdepth() {
  // Every way here (opening, a live reload of the general data, a script's
  // new screen size) passes the check.
  check_game_resolution();
  if (gen[235]) switch_to_32bit_vpages();
  else switch_to_8bit_vpages();
  // A side under 10 leaves the window settings alone, though the page depth has already been
  // applied.
  const XYPair g = game_resolution();
  if (g.w >= 10 && g.h >= 10) apply_game_window_settings();
}

namespace {

// Expects lock_resolution to have run, since a minimum left in force would raise g.
void take_game_resolution(XYPair g) {
  gfx_recenter_window_hint();
  set_resolution(g.w, g.h);
  UpdateSliceTreeRootSize(false);   // the root follows the new page size
  gfx_recenter_window_hint();
  setvispage(vpage, false);
  UpdateSliceTreeRootSize(true);
}

void apply_fullscreen_setting() {
  if (fullscreen_set_on_commandline || user_toggled_fullscreen || running_under_editor() ||
      shared_fullscreen_setting || !supports_fullscreen_toggle()) {
    debugline("Preserving fullscreen/windowed state");
    return;
  }
  int index = -1;
  std::string text;
  // The index stays negative when no file is named or the key is not found; the general
  // configuration is then asked, and gen[210] supplies the default.
  if (!fullscreen_settings_file.empty())
    text = read_ini_file(fullscreen_settings_file, "gfx.fullscreen", "", index);
  if (index < 0) text = read_config_str("gfx.fullscreen", "");
  const int fullscreen = str2bool(text, gen[210] ? -1 : 0);
  debugline("config gfx.fullscreen = " + text + ", genFullscreen = " + std::to_string(gen[210]));
  // The back end is asked for windowed, the opposite of full screen, hence the swapped values.
  gfx_setwindowed(fullscreen ? 0 : -1);
}

}  // namespace

// The order matters: unlocking state from before is cleared first, the resolution is taken next,
// and zoom and full screen are then applied to the window of that size.
void apply_game_window_settings() {
  // A game started by one that shares its full-screen choice keeps it, and
  // that game's settings file keeps it; otherwise this game's own decides,
  // never the file of a game played earlier in the same run.
  shared_fullscreen_setting = share_fullscreen_with_next_game;
  if (!shared_fullscreen_setting || fullscreen_settings_file.empty())
    fullscreen_settings_file = game_config_file;
  lock_resolution();
  const XYPair g = game_resolution();
  if (g != resolution) {
    if (gfx_supports_variable_resolution()) {
      take_game_resolution(g);
    } else {
      for (const char* name : {"sdl2", "sdl", "fb"}) {
        if (!have_gfx_backend(name)) continue;
        debugline(std::string("Attempting to switch to gfx_") + name + " for flexible resolution");
        // The first successful switch ends the search, but support is tested again below because
        // the loop may also run out of back ends.
        if (switch_gfx(name)) break;
      }
      if (gfx_supports_variable_resolution())
        take_game_resolution(g);
      else
        notification("This game requires use of the gfx_sdl/gfx_sdl2/fb backend; other graphics "
                     "backends do not support customisable resolution. Continuing anyway, but the "
                     "game will probably be unplayable!");
    }
  }
  if (!zoom_set_on_commandline) {
    const int word = running_under_editor() ? gen[209] : gen[208];
    // The stored word counts tenths of the desktop, so 8 asks for a fraction of 0.8.
    set_scale_factor(automatic_scale_factor(word * 0.1), true);
  }
  apply_fullscreen_setting();
  // Returning here leaves share_fullscreen_with_next_game true, so the sharing passes on to a
  // third game whatever this game's gen[213] says.
  if (shared_fullscreen_setting) {
    debugline("A previous game set shared_fullscreen_setting");
    return;
  }
  debugline("genRungameFullscreenIndependent: " + std::to_string(gen[213]));
  share_fullscreen_with_next_game = gen[213] == 0;
}

void end_game_window_settings(bool next_game_requested) {
  // Must come first, while fullscreen_settings_file and fullscreen_state_changed still hold this
  // game's values.
  save_fullscreen_setting_if_changed();
  if (!next_game_requested) {
    share_fullscreen_with_next_game = false;
    fullscreen_settings_file.clear();
  }
  fullscreen_state_changed = false;
}

// Saves nothing while the window is full screen or maximised, so the last ordinary window's values
// stay in the settings. Without a window state the zoom is left out, but the resolution is still
// written if the back end supports changing it.
void save_window_settings() {
  std::vector<ConfigSetting> settings;
  WindowState* ws = gfx_getwindowstate();
  if (ws) {
    if (ws->structsize > 3 && ws->fullscreen) return;
    if (ws->structsize > 8 && ws->maximised) return;
    if (ws->structsize > 7) settings.push_back({"game.gfx.zoom", std::to_string(ws->zoom)});
  }
  if (gfx_supports_variable_resolution()) {
    settings.push_back({"game.gfx.resolution_w", std::to_string(resolution.w)});
    settings.push_back({"game.gfx.resolution_h", std::to_string(resolution.h)});
  }
  // One save, one rewrite of each settings file.
  write_config_settings(settings);
}
