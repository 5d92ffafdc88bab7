// A minimal event side of the SDL back end, enough for a window that can be
// closed and a key loop that can see ESC. The full input half (keyboard map,
// typed text, clipboard, mouse confinement, joysticks, debug logging) is a
// later piece of work and replaces this file.
#include <cstring>

#include "backends/sdl/gfx_sdl_internal.h"
#include "core/needs_backends.h"

int32_t sdl_keystate[128] = {};
SdlMouseRect sdl_mouse_rect;

namespace {

XYPair mouse_pos{0, 0};
int32_t mouse_wheel = 0;
int32_t mouse_clicks = 0;

// Only the keys a bare loop needs, until the full keyboard map exists.
int scancode_of(SDLKey sym) {
  switch (sym) {
    case SDLK_ESCAPE: return 1;
    case SDLK_RETURN: return 28;
    case SDLK_SPACE: return 57;
    case SDLK_UP: return 72;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_DOWN: return 80;
    default: return 0;
  }
}

void sdl_io_init() {}

void sdl_keybits(int32_t keys[128]) {
  SDL_PumpEvents();
  gfx_sdl_process_events();
  for (int i = 0; i < 128; ++i) {
    keys[i] = sdl_keystate[i] & 3;
    sdl_keystate[i] &= 1;
  }
}

void sdl_mousebits(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clicks) {
  uint8_t state = io_sdl_update_mouse();
  *x = mouse_pos.x;
  *y = mouse_pos.y;
  *wheel = mouse_wheel;
  *buttons = state & 7;
  *clicks = mouse_clicks;
  mouse_clicks = 0;
}

void sdl_pollkeyevents() {
  SDL_PumpEvents();
  gfx_sdl_process_events();
}

void sdl_setmousevisibility(int32_t state) {
  gfx_sdl.mouse_visibility = state;
  if (SDL_WasInit(SDL_INIT_VIDEO)) gfx_sdl_apply_cursor_rule();
}

void sdl_setmouse(int32_t x, int32_t y) {
  if (!screensurface) return;
  SDL_WarpMouse(static_cast<uint16_t>(x * gfx_sdl.zoom), static_cast<uint16_t>(y * gfx_sdl.zoom));
  mouse_pos = XYPair{x, y};
}

void sdl_mouserect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  sdl_mouse_rect = SdlMouseRect{xmin, xmax, ymin, ymax};
  io_sdl_apply_mouserect(sdl_mouse_rect);
}

}  // namespace

void gfx_sdl_process_events() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event ev;
  while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    switch (ev.type) {
      case SDL_QUIT:
        PostTerminateSignal();
        break;
      case SDL_KEYDOWN:
        if (int sc = scancode_of(ev.key.keysym.sym)) sdl_keystate[sc] |= 3;
        break;
      case SDL_KEYUP:
        if (int sc = scancode_of(ev.key.keysym.sym)) sdl_keystate[sc] &= 2;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == 4) mouse_wheel += 120;
        else if (ev.button.button == 5) mouse_wheel -= 120;
        else mouse_clicks |= 1 << (ev.button.button - 1);
        break;
      case SDL_VIDEORESIZE:
        if (gfx_sdl.resizable) {
          int32_t z = gfx_sdl.zoom;
          gfx_sdl.resize_request = XYPair{(ev.resize.w + z - 1) / z, (ev.resize.h + z - 1) / z};
          if (gfx_sdl.resize_request != gfx_sdl.framesize) gfx_sdl.resize_requested = -1;
        }
        break;
      default:
        break;
    }
  }
}

uint8_t io_sdl_update_mouse() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  int x = 0, y = 0;
  uint8_t buttons = SDL_GetMouseState(&x, &y);
  if (!(SDL_GetAppState() & SDL_APPINPUTFOCUS)) return buttons;
  int32_t z = gfx_sdl.zoom > 0 ? gfx_sdl.zoom : 1;
  mouse_pos = XYPair{x / z, y / z};
  return buttons;
}

// The full input half confines the pointer; here the rectangle is only kept.
void io_sdl_apply_mouserect(const SdlMouseRect&) {}

void gfx_sdl_setup_input_slots() {
  io_init = sdl_io_init;
  io_keybits = sdl_keybits;
  io_mousebits = sdl_mousebits;
  io_pollkeyevents = sdl_pollkeyevents;
  io_waitprocessing = sdl_pollkeyevents;
  io_setmousevisibility = sdl_setmousevisibility;
  io_setmouse = sdl_setmouse;
  io_mouserect = sdl_mouserect;
}
