// The SDL back end's video and window side: start-up and shut-down of SDL,
// the video mode for the game's resolution times the zoom, and the window
// requests and queries. Presentation is in gfx_sdl_present.cpp, options and
// small slots in gfx_sdl_options.cpp.
#include <cstring>
#include <string>

#include "backends/sdl/gfx_sdl_input.h"
#include "backends/sdl/gfx_sdl_internal.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/shared_misc.h"
#include "core/xypair.h"

GfxSdlState gfx_sdl;
SDL_Surface* screensurface = nullptr;
SDL_Surface* screenbuffer = nullptr;
SDL_Rect dest_rect = {0, 0, 0, 0};
SDL_Color sdlpalette[256] = {};
std::string sdl_windowtitle;
std::string deferred_notification;

void free_screenbuffer() {
  if (screenbuffer) SDL_FreeSurface(screenbuffer);
  screenbuffer = nullptr;
}

namespace {

// SDL keeps the pointer it is given, so the texts live as long as the program.
char env_centered[] = "SDL_VIDEO_CENTERED=1";
char env_not_centered[] = "SDL_VIDEO_CENTERED=";

// Appends to a NUL-terminated buffer holding at most `size` characters.
void append_info(char* buffer, int32_t size, const std::string& text) {
  size_t len = std::strlen(buffer);
  if (size <= 0 || len >= static_cast<size_t>(size)) return;
  size_t room = static_cast<size_t>(size) - len;
  size_t n = std::min(room, text.size());
  std::memcpy(buffer + len, text.data(), n);
  buffer[len + n] = '\0';
}

std::string b(int32_t value) { return std::to_string(value); }

// An X server that a player left a moment ago can refuse the next
// connection for a short while; a few tries a tenth of a second apart get
// the window where one failure would lose it.
template <typename Start>
bool start_sdl_video(Start start) {
  constexpr int kTries = 5;
  for (int attempt = 1;; ++attempt) {
    if (start()) return true;
    if (attempt == kTries) return false;
    debugline(std::string("SDL video start failed, retrying: ") + SDL_GetError());
    SDL_Delay(100);
  }
}

}  // namespace

void gfx_sdl_apply_cursor_rule() {
  bool shown = gfx_sdl.mouse_visibility == -1 || (gfx_sdl.mouse_visibility == -2 && gfx_sdl.windowed);
  SDL_ShowCursor(shown ? 1 : 0);
}

void gfx_sdl_recenter_window_hint() {
  debugline("recenter_window_hint()");
  SDL_putenv(env_centered);
  gfx_sdl.recenter_pending = -1;
}

// On its own SDL falls back to a text-mode driver (caca, aalib) when no
// display can be reached, and then draws the game as art on the terminal.
// Unless the user names a driver, only drivers of a real display are tried;
// with none of them working the back end fails and the next one is tried.
static int sdl_init_display_driver() {
  constexpr uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
  // Asked once: after a failed pass the variable holds the last driver we
  // tried, which is not the user's choice.
  static const bool user_named_driver = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO) || user_named_driver) return SDL_Init(kSubsystems);
  static char drivers[][32] = {"SDL_VIDEODRIVER=x11", "SDL_VIDEODRIVER=dga", "SDL_VIDEODRIVER=fbcon",
                               "SDL_VIDEODRIVER=directfb", "SDL_VIDEODRIVER=svgalib",
                               "SDL_VIDEODRIVER=ggi"};
  for (char* driver : drivers) {
    SDL_putenv(driver);
    if (SDL_Init(kSubsystems) == 0) return 0;
  }
  SDL_SetError("no display driver could start (no display?)");
  return -1;
}

static int32_t gfx_sdl_init(void (*)(), const char*, char* info_buffer, int32_t buffer_size) {
  gfx_sdl_recenter_window_hint();
  info_buffer[0] = '\0';
  const SDL_version* ver = SDL_Linked_Version();
  append_info(info_buffer, buffer_size,
              "SDL " + b(ver->major) + "." + b(ver->minor) + "." + b(ver->patch));

  bool video_was_running = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!start_sdl_video([] { return sdl_init_display_driver() == 0; })) {
    std::string text = std::string("Can't start SDL (video): ") + SDL_GetError() + "\r\n" + info_buffer;
    info_buffer[0] = '\0';
    append_info(info_buffer, buffer_size, text);
    return 0;
  }
  if (!video_was_running) {
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
      gfx_sdl.desktop_size = XYPair{info->current_w, info->current_h};
      debugline("SDL: screen size " + xypair_size_str(gfx_sdl.desktop_size));
    } else {
      debug(std::string("SDL_GetVideoInfo failed: ") + SDL_GetError());
    }
  }
  SDL_EnableKeyRepeat(400, 50);
  std::memset(sdl_keystate, 0, sizeof sdl_keystate);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);

  append_info(info_buffer, buffer_size, " (" + b(SDL_NumJoysticks()) + " joysticks) Driver:");
  size_t len = std::strlen(info_buffer);
  if (static_cast<int32_t>(len) < buffer_size)
    SDL_VideoDriverName(info_buffer + len, buffer_size - static_cast<int>(len));
  return gfx_sdl_set_screen_mode(0, false);
}

namespace {

// SDL 1.2 keeps a surface's pitch in 16 bits (16383 pixels of 32 bits) and
// its size in 32-bit arithmetic; beyond that a mode overflows inside SDL. No
// display is larger than 8192 pixels either way, and a screen of that size
// already takes 256 MiB, so that is the largest window made.
constexpr int32_t kMaxWindowSide = 8192;

// The screen there is already was made for the mode asked for: same size,
// depth and full-screen state, and the same resizability for a window (a
// full screen cannot be resized either way). Setting it again would only
// re-create it; a flag that SDL did not grant would not be granted now.
bool screen_mode_is(int32_t bitdepth, uint32_t flags) {
  if (!screensurface || gfx_sdl.resetvideomode || gfx_sdl.recenter_pending) return false;
  if (bitdepth != gfx_sdl.mode_bitdepth) return false;
  if (screensurface->w != gfx_sdl.framesize.x * gfx_sdl.zoom ||
      screensurface->h != gfx_sdl.framesize.y * gfx_sdl.zoom)
    return false;
  const uint32_t asked = gfx_sdl.mode_flags;
  if ((asked & SDL_FULLSCREEN) != (flags & SDL_FULLSCREEN)) return false;
  return (flags & SDL_FULLSCREEN) || (asked & SDL_RESIZABLE) == (flags & SDL_RESIZABLE);
}

}  // namespace

int32_t gfx_sdl_set_screen_mode(int32_t bitdepth, bool quiet) {
  uint32_t flags = 0;
  if (!gfx_sdl.windowed) flags |= SDL_FULLSCREEN;
  if (gfx_sdl.resizable) flags |= SDL_RESIZABLE;
  if (screen_mode_is(bitdepth, flags)) {
    gfx_sdl_apply_cursor_rule();
    return -1;
  }

  if (gfx_sdl.resetvideomode || gfx_sdl.recenter_pending) {
    gfx_sdl.recenter_pending = 0;
    // Only an open window needs the restart to be centred again; the first
    // window of a freshly started SDL is centred by the hint alone, and
    // restarting there only risks losing the display.
    if (SDL_WasInit(SDL_INIT_VIDEO) && screensurface) {
      free_screenbuffer();
      screensurface = nullptr;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (!start_sdl_video([] { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }))
        debug(std::string("Can't start SDL video subsys (resize): ") + SDL_GetError());
      // The old window's events went with it: a key released meanwhile
      // would stay held for ever, so the new window starts with none, as
      // the first one does.
      std::memset(sdl_keystate, 0, sizeof sdl_keystate);
    }
  }
  SDL_Surface* previous = screensurface;

  while (true) {
    const XYPair window{gfx_sdl.framesize.x * gfx_sdl.zoom, gfx_sdl.framesize.y * gfx_sdl.zoom};
    dest_rect.x = 0;
    dest_rect.y = 0;
    dest_rect.w = static_cast<uint16_t>(window.x);
    dest_rect.h = static_cast<uint16_t>(window.y);
    if (!quiet)
      debugline("setvideomode zoom=" + b(gfx_sdl.zoom) + " w*h = " + xypair_str(window) +
                " resizable=" + b(gfx_sdl.resizable) + " windowed=" + b(gfx_sdl.windowed));
    const bool too_large = window.x > kMaxWindowSide || window.y > kMaxWindowSide;
    if (too_large) {
      SDL_SetError("No video mode large enough: a window of %d*%d is more than %d*%d", window.x,
                   window.y, kMaxWindowSide, kMaxWindowSide);
      screensurface = nullptr;
    } else {
      screensurface = SDL_SetVideoMode(window.x, window.y, bitdepth, flags);
    }
    if (screensurface) break;
    std::string error = SDL_GetError();
    if (gfx_sdl.zoom > 1 && error.find("No video mode large enough") != std::string::npos) {
      debug("Failed to open display (windowed = " + b(gfx_sdl.windowed) +
            ") (retrying with smaller zoom): " + error);
      if (gfx_sdl.remembered_zoom == -1) gfx_sdl.remembered_zoom = gfx_sdl.zoom;
      --gfx_sdl.zoom;
      continue;
    }
    debug("Failed to open display (windowed = " + b(gfx_sdl.windowed) + "): " + error);
    return 0;
  }

  SDL_putenv(env_not_centered);
  gfx_sdl.mode_bitdepth = bitdepth;
  // A window manager may refuse the full screen; the state SDL reports is
  // the one the next request is compared with.
  gfx_sdl.mode_flags = (flags & ~uint32_t(SDL_FULLSCREEN)) | (screensurface->flags & SDL_FULLSCREEN);
  gfx_sdl.screensurface_size = XYPair{screensurface->w, screensurface->h};
  int32_t got_windowed = (screensurface->flags & SDL_FULLSCREEN) ? 0 : -1;
  if (got_windowed != gfx_sdl.windowed) {
    debugline("SDL_SetVideoMode failed to set windowedmode=" + b(gfx_sdl.windowed));
    gfx_sdl.windowed = got_windowed;
    quiet = false;
  }
  const SDL_PixelFormat* fmt = screensurface->format;
  gfx_sdl.is_RGBcolor =
      (fmt->BitsPerPixel == 32 && fmt->Rmask == 0xFF0000 && fmt->Gmask == 0xFF00 && fmt->Bmask == 0xFF)
          ? -1 : 0;
  if (!quiet)
    debugline(strprintf("gfx_sdl: created screensurface size=%d*%d depth=%d flags=%x R=%x G=%x B=%x "
                        "A=%x is_RGBcolor=%d",
                        screensurface->w, screensurface->h, fmt->BitsPerPixel, screensurface->flags,
                        fmt->Rmask, fmt->Gmask, fmt->Bmask, fmt->Amask, gfx_sdl.is_RGBcolor));
  if (!previous) SDL_WM_SetCaption(sdl_windowtitle.c_str(), sdl_windowtitle.c_str());
  gfx_sdl_apply_cursor_rule();
  io_sdl_apply_mouserect(sdl_mouse_rect);
  return -1;
}

static void gfx_sdl_close() {
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  sdl_forget_closed_joysticks();  // their ids become -1 with the subsystem
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    free_screenbuffer();
    screensurface = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

static void gfx_sdl_setwindowed(int32_t windowed) {
  gfx_sdl.windowed = windowed ? -1 : 0;
  gfx_sdl_set_screen_mode(0, false);
  if (screensurface) return;
  debugline("setwindowed: fallback to previous zoom");
  gfx_sdl.windowed = gfx_sdl.windowed ? 0 : -1;
  if (gfx_sdl.remembered_zoom != -1) gfx_sdl.zoom = gfx_sdl.remembered_zoom;
  std::string error = SDL_GetError();
  gfx_sdl_set_screen_mode(0, false);
  if (!screensurface) {
    debug_at_level(errDie, "gfx_sdl: Could not recover after toggling fullscreen mode failed");
    return;
  }
  std::string message = "Could not toggle fullscreen mode: " + error;
  // Alt+Enter gets here from the event pump: in a present, under the guard,
  // where every key read is refused, so a box that waits for a key would
  // wait for ever; or in a frame's wait, where the box's own key reads would
  // pump the rest of the events from inside this one, before its Enter is
  // even recorded. Either way it waits until the pump and the guard are left.
  if (gfx_entered || gfx_sdl_in_event_pump())
    deferred_notification = message;
  else
    notification(message);
}

void gfx_sdl_show_deferred_notification() {
  if (deferred_notification.empty() || gfx_entered || gfx_sdl_in_event_pump()) return;
  std::string message;
  message.swap(deferred_notification);
  // The chord that asked for the switch is still down, its Enter unread: let
  // it go through the input update first, or the box would close on that
  // Enter (or on Alt let go) the moment it shows.
  wait_for_all_keys_released();
  notification(message);
}

static void gfx_sdl_windowtitle(const char* title) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WM_SetCaption(title, title);
  sdl_windowtitle = title ? title : "";
}

static WindowState* gfx_sdl_getwindowstate() {
  static WindowState state;
  uint8_t app = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetAppState() : 0;
  state = WindowState{};
  state.structsize = 9;
  state.focused = (app & SDL_APPINPUTFOCUS) ? -1 : 0;
  state.minimised = (app & SDL_APPACTIVE) ? 0 : -1;
  state.fullscreen = gfx_sdl.windowed ? 0 : -1;
  state.mouse_over = (app & SDL_APPMOUSEFOCUS) ? -1 : 0;
  // Without a screen (a failed mode set) the last screen's size stands.
  XYPair size = screensurface ? XYPair{screensurface->w, screensurface->h} : gfx_sdl.screensurface_size;
  state.window_width = size.x;
  state.window_height = size.y;
  state.zoom = gfx_sdl.zoom;
  state.maximised = (size.x == gfx_sdl.desktop_size.x) ? -1 : 0;
  return &state;
}

static void gfx_sdl_set_window_size(int32_t width, int32_t height, int32_t zoom) {
  XYPair size = width < 1 ? gfx_sdl.framesize : XYPair{width, height};
  if (zoom < 1 || zoom > 16) zoom = gfx_sdl.zoom;
  if (size != gfx_sdl.framesize) {
    gfx_sdl.framesize = size;
    gfx_sdl.resize_request = size;
    gfx_sdl.resize_requested = -1;
  }
  if (zoom != gfx_sdl.zoom) {
    gfx_sdl.zoom = zoom;
    gfx_sdl_recenter_window_hint();
  }
}

static int32_t gfx_sdl_set_resizable(int32_t enable, int32_t, int32_t) {
  gfx_sdl.resizable = enable ? -1 : 0;
  gfx_sdl_set_screen_mode(0, false);
  return (screensurface && (screensurface->flags & SDL_RESIZABLE)) ? -1 : 0;
}

// Declared in gfx_sdl_options.cpp.
void gfx_sdl_setup_option_slots();
int32_t gfx_sdl_present(Surface* page, BackendPalette* palette);
void gfx_sdl_setpal(const RGBcolor palette[256]);

int32_t gfx_sdl_setup_api_table() {
  gfx_init = gfx_sdl_init;
  gfx_close = gfx_sdl_close;
  gfx_present = gfx_sdl_present;
  gfx_setpal = gfx_sdl_setpal;
  gfx_setwindowed = gfx_sdl_setwindowed;
  gfx_windowtitle = gfx_sdl_windowtitle;
  gfx_getwindowstate = gfx_sdl_getwindowstate;
  gfx_set_window_size = gfx_sdl_set_window_size;
  gfx_set_resizable = gfx_sdl_set_resizable;
  gfx_recenter_window_hint = gfx_sdl_recenter_window_hint;
  gfx_sdl_setup_option_slots();
  gfx_sdl_setup_input_slots();
  return 1;
}
