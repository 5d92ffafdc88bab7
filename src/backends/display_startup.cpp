// Starting the display: the graphics layer, the back end, and what follows
// every back-end initialisation.
#include "backends/display_startup.h"

#include <cstdlib>
#include <string>

#include "backends/backend_choice.h"
#include "backends/display_needs.h"
#include "backends/pacing.h"
#include "backends/presentation.h"
#include "backends/resolution.h"
#include "backends/window_settings.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "storage/settings.h"

// Brings the display up in a fixed order: hooks, video mode, back end, then the work that has to
// follow a back-end initialisation. Resolution and zoom are settled before that, so that the back
// end opens with them. finish_gfx_init is also handed to the back-end layer as a hook, and the
// window title is remembered, so a later switch can repeat both.
bool headless = false;
std::string remembered_window_title;

namespace {

void reapply_window_title() {
  GFX_ENTER(gfx_windowtitle(remembered_window_title.c_str()));
}

void install_display_hooks() {
  gfx_backend_hooks.finish_gfx_init = finish_gfx_init;
  gfx_backend_hooks.reapply_window_title = reapply_window_title;
  gfx_backend_hooks.window_zoom = [] { return gfx_zoom; };
  gfx_backend_hooks.debugging_io = [] { return debugging_io != 0; };
}

}  // namespace

void finish_gfx_init() {
  // The polling thread's gathered clicks belong to the previous back end.
  pending_clicks = 0;
  if (wantpollingthread) {
    debugline("Starting IO polling thread");
    start_polling_thread();
  }
  io_init();
  // A text-input option from the command line survives a back-end switch; without one, native text
  // input is enabled again.
  if (!native_text_input_chosen) native_text_input_disabled = 0;
  debugline("disable_native_text_input=" + std::to_string(native_text_input_disabled));
  if (gfxbackend == "fb") numpad_remap = 0;

  fps_meters.frames_counted = 0;
  fps_meters.frames_presented = 0;
  // Counters and start time restart together, so that the first rate measured does not mix frames
  // of two back ends.
  fps_meters.fps_since = pacing_now();

  if (gfx_supports_variable_resolution()) {
    window_resizable = resizing_unlocked
                           ? gfx_set_resizable(-1, min_resolution.w, min_resolution.h)
                           : gfx_set_resizable(0, 0, 0);
  } else {
    debugline("Resolution changing not supported");
    window_resizable = 0;
    // A back end of fixed size gets 320x200, and the video pages must be resized to match the new
    // resolution.
    resolution = {320, 200};
    resize_video_pages();
  }

  GfxSettings settings;
  gfx_get_settings(&settings);
  // Asked of the back end after its initialisation, since the back end decides this; the
  // framebuffer one reports its nogfx flag here.
  headless = settings.words[GfxSettings::kHeadless] != 0;
}

void start_display() {
  install_display_hooks();
  mode_setup();
  gfx_backend_init();
  finish_gfx_init();
  display_is_up = -1;
}

void setwindowtitle(const std::string& title) {
  remembered_window_title = title;
  mouse_rect.window_title = title;
  GFX_ENTER(gfx_windowtitle(title.c_str()));
}

void prefer_configured_gfx_backend() {
  // This runs before start_display, which installs the hooks again; the second time merely assigns
  // the same functions.
  install_display_hooks();
  const std::string name = read_config_str("gfx.backend", "");
  if (!name.empty()) prefer_gfx_backend(name);
}

void start_display_from_settings() {
  // Before the display is up these are only remembered: the back end gets
  // them when it is initialised.
  resolution = configured_resolution();
  // A zoom given on the command line wins over the configured one.
  if (!zoom_set_on_commandline) set_scale_factor(configured_zoom(), true);
  start_display();
  unlock_resolution(320, 200);
  setwindowtitle("Q.U.E.NDA.R.O");
}

bool display_has_window() {
  if (!display_is_up || headless) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return !(driver && std::string(driver) == "dummy");
}
