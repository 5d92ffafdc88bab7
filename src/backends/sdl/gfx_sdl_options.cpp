// The SDL back end's options, settings and small answers.
#include <string>

#include "backends/sdl/gfx_sdl_internal.h"
#include "core/debuglog.h"
#include "core/strutil.h"
#include "core/xypair.h"

namespace {

// Answers the option and settings slots from the shared gfx_sdl record, and installs those answers
// in the back end's function table. Zoom and the safe zone margin change the picture's layout, so
// setting them also sets the screen mode again, for zoom only once a screen exists. Smoothing is
// just stored, and the presentation reads it on its next frame.
int32_t sdl_getversion() { return 1; }
int32_t sdl_screenshot(const char*) { return 0; }   // the system writes screenshots itself
void sdl_get_screen_size(int32_t* width, int32_t* height) {
  *width = gfx_sdl.desktop_size.x;
  *height = gfx_sdl.desktop_size.y;
}
int32_t sdl_supports_variable_resolution() { return -1; }
int32_t sdl_get_resize(XYPair* size) {
  // Placed before the early return, so a waiting message is shown even when no resize was
  // requested.
  gfx_sdl_show_deferred_notification();
  if (!gfx_sdl.resize_requested) return 0;
  *size = gfx_sdl.resize_request;
  // A request is delivered once: the next call returns 0 and leaves the caller's size untouched
  // until another request arrives.
  gfx_sdl.resize_requested = 0;
  return -1;
}
float sdl_get_safe_zone_margin() { return gfx_sdl.safe_zone_margin; }
void sdl_set_safe_zone_margin(float fraction) {
  gfx_sdl.safe_zone_margin = fraction;
  gfx_sdl_set_screen_mode(0, false);
}
int32_t sdl_supports_safe_zone_margin() { return 0; }
void sdl_get_settings(GfxSettings* settings) { settings->words[GfxSettings::kUpscaler] = gfx_sdl.smooth; }
// Any non-zero upscaler word means smooth (the scaling key stores -1), but
// the zoom blitters smooth only for 1.
void sdl_set_settings(GfxSettings* settings) {
  gfx_sdl.smooth = settings->words[GfxSettings::kUpscaler] != 0 ? 1 : 0;
}
int32_t sdl_directx_flag() { return 0; }

// The option "zoom": takes effect at once when a window exists, otherwise
// waits for gfx_init.
void set_zoom(int32_t zoom, int32_t change_windowsize) {
  // An unchanged zoom stops here too, which spares a needless mode switch.
  if (zoom < 1 || zoom > 16 || zoom == gfx_sdl.zoom) return;
  gfx_sdl.zoom = zoom;
  if (!screensurface) return;
  debugline("set_zoom change_windowsize=" + std::to_string(change_windowsize) +
            ", zoom=" + std::to_string(zoom) + " old size = " +
            xypair_str(XYPair{screensurface->w, screensurface->h}));
  gfx_sdl_recenter_window_hint();
  gfx_sdl_set_screen_mode(0, false);
}

int32_t sdl_setoption(const char* name_c, const char* value_c) {
  const std::string name = name_c ? name_c : "";
  const char* value = value_c ? value_c : "";
  // The fallback -1 suits both users of the number: set_zoom rejects it as out of range, and
  // smooth takes it as on, so a bare "-s" enables smoothing.
  int32_t number = str2int(value, -1);
  if (name == "zoom" || name == "z") {
    set_zoom(number, -1);
  } else if (name == "smooth" || name == "s") {
    gfx_sdl.smooth = (number == 1 || number == -1) ? 1 : 0;
  } else if (name == "reset-videomode") {
    gfx_sdl.resetvideomode = -1;
  } else {
    return 0;
  }
  // Tells the caller how many arguments were used: 2 for name and value, 1 for the name alone, and
  // 0 above for an unknown name. A number counts as used even if it was rejected: "zoom 40"
  // returns 2 and changes nothing.
  return parse_int(value, nullptr) ? 2 : 1;
}

const char* sdl_describe_options() {
  return "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
         "-s -smooth          Enable smoothing filter for zoom modes (default off)\r\n"
         "-reset-videomode    Reset SDL video subsys when changing video mode; may work around "
         "problems";
}

}  // namespace

// Assigns the function pointers only; no SDL call is made here, so it can run before a window
// exists.
void gfx_sdl_setup_option_slots() {
  gfx_getversion = sdl_getversion;
  gfx_screenshot = sdl_screenshot;
  gfx_get_screen_size = sdl_get_screen_size;
  gfx_supports_variable_resolution = sdl_supports_variable_resolution;
  gfx_get_resize = sdl_get_resize;
  gfx_get_safe_zone_margin = sdl_get_safe_zone_margin;
  gfx_set_safe_zone_margin = sdl_set_safe_zone_margin;
  gfx_supports_safe_zone_margin = sdl_supports_safe_zone_margin;
  gfx_get_settings = sdl_get_settings;
  gfx_set_settings = sdl_set_settings;
  gfx_setoption = sdl_setoption;
  gfx_describe_options = sdl_describe_options;
  gfx_slot_directx_flag = sdl_directx_flag;
}
