// The framebuffer back end's display half: start-up and shut-down, the window
// or full-screen geometry, window requests and queries, options and settings.
// Presentation is in gfx_fb_present.cpp, the input half in gfx_fb_input.cpp.
#include <algorithm>
#include <cstring>
#include <string>

#include "backends/display_startup.h"
#include "backends/events.h"
#include "backends/fb/gfx_fb_internal.h"
#include "backends/fbwin/fbwin.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/strutil.h"
#include "core/xypair.h"

// Opens and reshapes the framebuffer back end's screen and fills the function table through which
// the rest of the program reaches it. The geometry lives in one shared state record:
// gfx_fb_set_screen_mode works out window size, zoom and image offset, stores them there and then
// has the window library open the result. Initialisation, the zoom option and the full-screen
// switch all go through that method. The input half uses the same zoom and offset to turn window
// pixels into game pixels. With nogfx the geometry may be kept, but no window is opened.
GfxFbState gfx_fb;

namespace {

std::string num(int32_t v) { return std::to_string(v); }

// Opens what gfx_fb_set_screen_mode decided.
bool gfx_fb_apply_screen_mode() {
  debugline("screenres " + xypair_str(gfx_fb.windowsize) + " depth=" + num(gfx_fb.depth) +
            " fullscreen=" + num(gfx_fb.fullscreen));
  const int32_t flags = kFbwinNoSwitch | (gfx_fb.fullscreen == -1 ? kFbwinFullscreen : 0);
  std::string error;
  if (!fbwin_set_resolution(gfx_fb.windowsize.x, gfx_fb.windowsize.y, gfx_fb.depth, 1, flags, &error)) {
    debug("gfx_fb: could not open the screen: " + error);
    gfx_fb.pitch = 0;
    return false;
  }
  FbwinScreenInfo info;
  fbwin_screen_info(info);
  // The line length is taken from the library after opening and not computed from the width, since
  // lines may be padded.
  gfx_fb.pitch = info.pitch;
  install_runtime_error_hook();
  // The automatic pointer setting depends on full screen or window, so it is applied anew to each
  // screen opened.
  fb_apply_cursor_rule();
  return true;
}

void gfx_fb_reapply_screen_mode() {
  // Before initialisation a changed zoom is only stored; gfx_fb_init opens the window with it
  // later.
  if (!gfx_fb.fb_initialised) return;
  GfxEnter guard;
  if (!guard) return;
  gfx_fb_set_screen_mode(gfx_fb.fullscreen);
  gfx_fb_restore_title_and_palette();
}

// Appends to the info buffer, which holds at most `size` characters.
void set_info(char* buffer, int32_t size, const std::string& text) {
  if (!buffer || size <= 0) return;
  size_t n = std::min(static_cast<size_t>(size), text.size());
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Reports 1 once the back end is ready and 0 when the window library or the window fails, with the
// reason in the info buffer. fb_initialised is set only after the screen has opened, so the
// comparison with an already open screen in gfx_fb_set_screen_mode is skipped during this first
// call.
int32_t gfx_fb_init(void (*)(), const char*, char* info_buffer, int32_t buffer_size) {
  if (gfx_fb.fb_initialised) return 0;
  if (gfx_fb.nogfx) {
    set_info(info_buffer, buffer_size, "nogfx");
  } else {
    FbwinScreenInfo desk;
    if (!fbwin_screen_info(desk)) {
      set_info(info_buffer, buffer_size, "gfx_fb: cannot start the window library");
      return 0;
    }
    debugline("gfx_fb: desktop size=" + num(desk.width) + "*" + num(desk.height) +
              " screen bitdepth=" + num(desk.depth) + " refreshrate=" + num(desk.refresh_rate));
    if (!gfx_fb_set_screen_mode(gfx_fb.fullscreen)) {
      // Nothing to show on: the try order goes on with the next back end.
      set_info(info_buffer, buffer_size, "gfx_fb: could not open a window of " +
                                             xypair_str(gfx_fb.windowsize) + " at depth " +
                                             num(gfx_fb.depth));
      // The library was already started by the query above, so it is closed before another back
      // end is tried.
      fbwin_close();
      return 0;
    }
    fbwin_set_pages(1, 0);
    FbwinScreenInfo scr;
    fbwin_screen_info(scr);
    set_info(info_buffer, buffer_size,
             num(scr.depth) + "bpp, " + num(scr.refresh_rate) + "Hz, " + scr.driver + " driver");
  }
  gfx_fb.fb_initialised = -1;
  WindowState& ws = gfx_fb.fb_windowstate;
  // Must stay above 3, or try_get_fullscreen would take the record as too short to hold the
  // full-screen field.
  ws.structsize = 9;
  ws.focused = -1;
  ws.minimised = 0;
  ws.mouse_over = 0;
  ws.maximised = 0;
  return 1;
}

void gfx_fb_close() {
  gfx_fb.fb_initialised = 0;
  // With nogfx the window library was never started by gfx_fb_init, so there is nothing to close.
  if (gfx_fb.nogfx) return;
  GFX_ENTER(fbwin_close());
}

int32_t fb_getversion() { return 1; }
int32_t fb_screenshot(const char*) { return 0; }

void gfx_fb_windowtitle(const char* title) {
  // Kept because gfx_fb_restore_title_and_palette needs it after a mode change. A null title
  // becomes an empty one.
  gfx_fb.windowtitle = title ? title : "";
  fbwin_set_title(gfx_fb.windowtitle);
}

WindowState* gfx_fb_getwindowstate() {
  // The record belongs to the back end and is refreshed on each call, so callers must not free it.
  // Focus and mouse_over are not touched here: the input half maintains them.
  WindowState& ws = gfx_fb.fb_windowstate;
  ws.fullscreen = gfx_fb.fullscreen;
  ws.window_width = gfx_fb.windowsize.x;
  ws.window_height = gfx_fb.windowsize.y;
  ws.zoom = gfx_fb.zoom;
  return &ws;
}

void gfx_fb_get_screen_size(int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  GfxEnter guard;
  if (!guard) return;
  XYPair desk = fbwin_desktop_size();
  *width = desk.x;
  *height = desk.y;
}

int32_t fb_supports_variable_resolution() { return -1; }

int32_t gfx_fb_get_resize(XYPair*) {
  if (fullscreen_toggle_pending) {
    fullscreen_toggle_pending = 0;
    // The event pass only notes Alt+Enter, and the switch happens in this query. Handing over the
    // current state as the "windowed" argument reverses it: 0, a window, asks for full screen, and
    // -1 asks for a window.
    gfx_fb_setwindowed(gfx_fb.fullscreen);
    post_event(1, gfx_fb.fullscreen, 0);
  }
  return 0;
}

void gfx_fb_get_settings(GfxSettings* settings) {
  settings->words[GfxSettings::kUpscaler] = gfx_fb.smooth;
  settings->words[GfxSettings::kHeadless] = gfx_fb.nogfx;
}

// Any non-zero upscaler word means smooth (the scaling key stores -1), but
// the zoom blitters smooth only for 1.
void gfx_fb_set_settings(GfxSettings* settings) {
  gfx_fb.smooth = settings->words[GfxSettings::kUpscaler] != 0 ? 1 : 0;
}

int32_t gfx_fb_setoption(const char* name_c, const char* value_c) {
  const std::string name = name_c ? name_c : "";
  const char* value = value_c ? value_c : "";
  const int32_t v = str2int(value, -1);
  if (name == "zoom" || name == "z") {
    // A zoom outside 1 to 16 changes nothing, but the option still counts as handled.
    if (v >= 1 && v <= 16) {
      if (gfx_fb.fullscreen) {
        gfx_fb.windowed_zoom = v;   // for when the window comes back
      } else {
        gfx_fb.zoom = v;
        gfx_fb_reapply_screen_mode();
      }
    }
  } else if (name == "smooth" || name == "s") {
    gfx_fb.smooth = (v == 1 || v == -1) ? 1 : 0;
  } else if (name == "nogfx") {
    debugline("gfx_fb: --nogfx");
    gfx_fb.nogfx = -1;
  } else if (name == "noinput") {
    debugline("gfx_fb: --noinput");
    gfx_fb.noinput = -1;
  } else {
    return 0;
  }
  // The next word is used up only if it is a number: "-zoom 3" takes two words, while "-nogfx"
  // before a file name takes one and leaves the name alone.
  return parse_int(value, nullptr) ? 2 : 1;
}

const char* gfx_fb_describe_options() {
  return "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
         "-s -smooth          Enable smoothing filter for zoom modes (default off)\r\n"
         "-nogfx              (Unix only) Don't create a window, commandline only. Combine with "
         "--print.\r\n"
         "-noinput            (Unix only) Combine with --nogfx to not read key input, allows running "
         "without a tty.";
}

}  // namespace

// Sets the geometry first and opens the screen second. In a window the size is frame times zoom,
// so 320x200 at zoom 2 gives 640x400 with no offset. In full screen the mode choice supplies size,
// zoom and offset. When no mode is found or the chosen one fails to open, the method calls itself
// for a window; that call cannot recurse further, so false means that the window failed too.
bool gfx_fb_set_screen_mode(int32_t fs) {
  if (!fs) {
    gfx_fb.image_offset = XYPair{0, 0};
    gfx_fb.windowsize = XYPair{gfx_fb.framesize.x * gfx_fb.zoom, gfx_fb.framesize.y * gfx_fb.zoom};
  } else {
    gfx_fb.windowsize = XYPair{0, 0};
    const FbModeChoice choice = fb_choose_fullscreen_mode(gfx_fb.framesize, fbwin_fullscreen_modes(gfx_fb.depth));
    if (!choice.found) {
      debug("failed to find fullscreen mode");
      return gfx_fb_set_screen_mode(0);
    }
    gfx_fb.windowed_zoom = gfx_fb.zoom;
    gfx_fb.zoom = choice.zoom;
    gfx_fb.windowsize = choice.size;
    gfx_fb.image_offset = choice.offset;
  }
  // If the open screen already has this size, depth and mode, it is left as it is instead of being
  // opened again.
  if (gfx_fb.fb_initialised && fbwin_screen_open()) {
    FbwinScreenInfo info;
    fbwin_screen_info(info);
    if (info.width == gfx_fb.windowsize.x && info.height == gfx_fb.windowsize.y &&
        info.depth == gfx_fb.depth && gfx_fb.fullscreen == fs)
      return true;
  }
  // Must be stored before gfx_fb_apply_screen_mode, which reads it for the library flags and,
  // through the cursor rule, for the pointer.
  gfx_fb.fullscreen = fs;
  if (gfx_fb.nogfx) return true;
  if (gfx_fb_apply_screen_mode()) return true;
  if (fs) {
    // A listed mode that does not open: a window rather than no screen.
    debug("gfx_fb: full screen failed, back to a window");
    // The zoom now in force belongs to the mode that failed, so the one saved above is put back
    // before the window size is computed.
    gfx_fb.zoom = gfx_fb.windowed_zoom;
    return gfx_fb_set_screen_mode(0);
  }
  return false;
}

void gfx_fb_restore_title_and_palette() {
  fbwin_set_title(gfx_fb.windowtitle);
  // Only an 8-bit screen shows colours through a palette; at depth 32 there are no entries to
  // restore.
  if (gfx_fb.depth == 8)
    for (int i = 0; i < 256; ++i)
      fbwin_set_palette_entry(i, gfx_fb.fb_palette[i].r, gfx_fb.fb_palette[i].g, gfx_fb.fb_palette[i].b);
}

void gfx_fb_setwindowed(int32_t windowed) {
  // The argument's sense is the reverse of the stored flag: 0 means full screen and becomes -1,
  // and a non-zero value means a window and becomes 0.
  const int32_t fs = windowed == 0 ? -1 : 0;
  if (fs == gfx_fb.fullscreen) return;
  if (debugging_io) debugline("setwindowed fullscreen=" + num(fs));
  // Has to come before gfx_fb_set_screen_mode, which multiplies the frame size by the zoom to get
  // the window size.
  if (!fs) gfx_fb.zoom = gfx_fb.windowed_zoom;
  GfxEnter guard;
  if (!guard) return;
  gfx_fb_set_screen_mode(fs);
  gfx_fb_restore_title_and_palette();
}

// Declared in gfx_fb_present.cpp.
int32_t gfx_fb_present(Surface* page, BackendPalette* palette);
void gfx_fb_setpal(const RGBcolor palette[256]);

// Only points the table's slots at this back end; no window opens until gfx_init is called. The
// input slots are filled in the same call, so that display and input come from one back end.
int32_t gfx_fb_setup_api_table() {
  gfx_init = gfx_fb_init;
  gfx_close = gfx_fb_close;
  gfx_getversion = fb_getversion;
  gfx_present = gfx_fb_present;
  gfx_setpal = gfx_fb_setpal;
  gfx_screenshot = fb_screenshot;
  gfx_setwindowed = gfx_fb_setwindowed;
  gfx_windowtitle = gfx_fb_windowtitle;
  gfx_getwindowstate = gfx_fb_getwindowstate;
  gfx_get_screen_size = gfx_fb_get_screen_size;
  gfx_supports_variable_resolution = fb_supports_variable_resolution;
  gfx_get_resize = gfx_fb_get_resize;
  gfx_get_settings = gfx_fb_get_settings;
  gfx_set_settings = gfx_fb_set_settings;
  gfx_setoption = gfx_fb_setoption;
  gfx_describe_options = gfx_fb_describe_options;
  gfx_fb_setup_input_slots();
  return 1;
}
