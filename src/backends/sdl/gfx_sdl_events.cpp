// The SDL back end's event pump and mouse: SDL events become key words, typed
// text, clicks and wheel notches, the quit request, full-screen toggles and
// resize requests; the pointer can be confined to a rectangle, in which case
// the real pointer is held in the middle of the window and only its motion
// moves the game's pointer.
#include <string>

#include "backends/display_startup.h"
#include "backends/sdl/gfx_sdl_input.h"
#include "backends/sdl/gfx_sdl_input_state.h"
#include "backends/sdl/gfx_sdl_internal.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"

SdlMouseRect sdl_mouse_rect;

namespace sdl_events_state {

// Positions in window pixels (game pixels times the zoom).
XYPair mouse_pos{0, 0};
// Where the real pointer was at the last update; while clipped, motion is measured from here.
XYPair last_real_pos{0, 0};
bool mouse_clipped = false;
int32_t clip_bounds[4] = {};   // x min, x max, y min, y max, inclusive
int32_t mouse_clicks = 0;      // SDL button bits of presses since the last read
int32_t mouse_wheel = 0;       // never reset

}  // namespace sdl_events_state

using namespace sdl_events_state;

namespace {

std::string num(int32_t value) { return std::to_string(value); }

bool has_focus() { return SDL_GetAppState() & SDL_APPINPUTFOCUS; }
XYPair window_size() {
  // With no screen, the size of the last one made is used.
  return screensurface ? XYPair{screensurface->w, screensurface->h} : gfx_sdl.screensurface_size;
}

// SDL's left 1, middle 2, right 4 to the system's left 1, right 2, middle 4.
int32_t map_buttons(int32_t sdl_bits) {
  // Right alone, SDL bit 4, becomes 2. The wheel's bits, 8 and 16, are dropped.
  return (sdl_bits & 1 ? 1 : 0) | (sdl_bits & 4 ? 2 : 0) | (sdl_bits & 2 ? 4 : 0);
}

void handle_focus(const SDL_ActiveEvent& ev) {
  // Changes of mouse focus or minimising alone are ignored; only keyboard focus matters here.
  if (!(ev.state & SDL_APPINPUTFOCUS)) return;
  if (debugging_io)
    debugline("SDL_ACTIVEEVENT state=" + num(ev.state) + " gain=" + num(ev.gain));
  if (ev.gain) {
    gfx_sdl_apply_cursor_rule();
    if (mouse_clipped) {
      // Starting again from the real position keeps movement made while another window had the
      // focus from counting as motion.
      SDL_GetMouseState(&mouse_pos.x, &mouse_pos.y);
      last_real_pos = mouse_pos;
    }
  } else {
    // Shown whatever mouse_visibility says, so the pointer can be seen outside the game; regaining
    // focus applies the rule again.
    SDL_ShowCursor(1);
    if (mouse_clipped) {
      // The real pointer reappears where the game's pointer was.
      SDL_WarpMouse(static_cast<uint16_t>(mouse_pos.x), static_cast<uint16_t>(mouse_pos.y));
      SDL_PumpEvents();
    }
  }
}

void handle_resize(const SDL_ResizeEvent& ev) {
  if (debugging_io) debugline("SDL_VIDEORESIZE: w=" + num(ev.w) + " h=" + num(ev.h));
  if (!gfx_sdl.resizable) return;
  int32_t z = gfx_sdl.zoom > 0 ? gfx_sdl.zoom : 1;
  // Rounds up to whole game pixels: at zoom 2 a window 641 wide asks for 321.
  gfx_sdl.resize_request = XYPair{(ev.w + z - 1) / z, (ev.h + z - 1) / z};
  // Only a request is recorded; framesize and the screen stay as they are here.
  if (gfx_sdl.resize_request != gfx_sdl.framesize) gfx_sdl.resize_requested = -1;
}

void log_button(const char* what, const SDL_MouseButtonEvent& ev) {
  if (debugging_io)
    debugline(std::string(what) + num(ev.which) + " button " + num(ev.button) + " at " +
              num(ev.x) + "," + num(ev.y));
}

void sdl_io_init() {}
void sdl_io_nothing() {}
void sdl_getmouse(int32_t*, int32_t*, int32_t*, int32_t*) {}

// The pump comes first, so that the mouse state and the event queue are both fresh when read.
void sdl_pump() {
  SDL_PumpEvents();
  io_sdl_update_mouse();
  gfx_sdl_process_events();
}

void sdl_pollkeyevents() {
  if (screensurface && SDL_Flip(screensurface) != 0)
    debug(std::string("pollkeyevents: SDL_Flip failed: ") + SDL_GetError());
  if (SDL_WasInit(SDL_INIT_VIDEO)) sdl_pump();
}

void sdl_waitprocessing() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) sdl_pump();
}

void sdl_mousebits(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clicks) {
  // Updates mouse_pos before it is divided down to game pixels below, and returns the buttons held
  // now in SDL's bits.
  int32_t held = io_sdl_update_mouse();
  int32_t z = gfx_sdl.zoom > 0 ? gfx_sdl.zoom : 1;
  *x = mouse_pos.x / z;
  *y = mouse_pos.y / z;
  *wheel = mouse_wheel;
  // A click shorter than a frame reads as a button held.
  *clicks = map_buttons(mouse_clicks);
  *buttons = map_buttons(mouse_clicks | held);
  // Presses are handed out once, while the wheel stays a running total across reads.
  mouse_clicks = 0;
}

void sdl_setmousevisibility(int32_t state) {
  // Kept even before video starts; setting the screen mode applies it then.
  gfx_sdl.mouse_visibility = state;
  if (SDL_WasInit(SDL_INIT_VIDEO)) gfx_sdl_apply_cursor_rule();
}

void sdl_setmouse(int32_t x, int32_t y) {
  const int32_t z = gfx_sdl.zoom;
  // While clipped the real pointer stays near the middle, so only the game's position moves; the
  // next update with focus limits it to the bounds. Otherwise the real pointer is moved, but not
  // while another window has the focus.
  if (mouse_clipped) {
    mouse_pos = XYPair{x * z, y * z};
  } else if (SDL_WasInit(SDL_INIT_VIDEO) && has_focus()) {
    SDL_WarpMouse(static_cast<uint16_t>(x * z), static_cast<uint16_t>(y * z));
  }
}

void sdl_mouserect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  // Remembered because each newly set screen mode applies the rectangle again, with the zoom of
  // that moment.
  sdl_mouse_rect = SdlMouseRect{xmin, xmax, ymin, ymax};
  io_sdl_apply_mouserect(sdl_mouse_rect);
}

}  // namespace

namespace {
// A count rather than a flag, so that a nested pump ending does not hide the outer one still
// running.
int pump_depth = 0;
}

bool gfx_sdl_in_event_pump() { return pump_depth > 0; }

void gfx_sdl_process_events() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // The destructor lowers the count however the function is left.
  struct Pumping {
    Pumping() { ++pump_depth; }
    ~Pumping() { --pump_depth; }
  } pumping;
  SDL_Event ev;
  // Takes one event at a time from the queue without gathering new ones, so SDL_PumpEvents has to
  // run beforehand, as sdl_pump does.
  while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    switch (ev.type) {
      case SDL_QUIT:
        if (debugging_io) debugline("SDL_QUIT");
        PostTerminateSignal();
        break;
      case SDL_KEYDOWN:
        gfx_sdl_key_down(ev.key.keysym.sym, ev.key.keysym.mod, ev.key.keysym.unicode);
        break;
      case SDL_KEYUP:
        gfx_sdl_key_up(ev.key.keysym.sym);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // The range check keeps the shift between 0 and 31; button 3 sets bit value 4.
        if (ev.button.button >= 1 && ev.button.button <= 32)
          mouse_clicks |= 1 << (ev.button.button - 1);
        // SDL 1.2 reports wheel notches as presses of buttons 4 and 5; each one counts 120, up
        // positive.
        if (ev.button.button == 4) mouse_wheel += 120;
        if (ev.button.button == 5) mouse_wheel -= 120;
        log_button("SDL_MOUSEBUTTONDOWN mouse ", ev.button);
        break;
      case SDL_MOUSEBUTTONUP:
        log_button("SDL_MOUSEBUTTONUP   mouse ", ev.button);
        break;
      case SDL_ACTIVEEVENT:
        handle_focus(ev.active);
        break;
      case SDL_VIDEORESIZE:
        handle_resize(ev.resize);
        break;
      default:
        break;
    }
  }
}

// Returns SDL's raw button bits. Without focus the buttons are still reported, but mouse_pos keeps
// its last value.
uint8_t io_sdl_update_mouse() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  int x = 0, y = 0;
  uint8_t buttons = SDL_GetMouseState(&x, &y);
  if (!has_focus()) return buttons;
  if (!mouse_clipped) {
    mouse_pos = XYPair{x, y};
  } else {
    // Adds only the movement since the last update: from 400 to 410 moves the game's pointer by
    // 10, wherever it is.
    mouse_pos.x += x - last_real_pos.x;
    mouse_pos.y += y - last_real_pos.y;
    XYPair size = window_size();
    // The real pointer may roam the middle quarter of each axis, 240 to 400 in a window 640 wide,
    // so not every movement needs a warp.
    if (x < 3 * size.x / 8 || x > 5 * size.x / 8 || y < 3 * size.y / 8 || y > 5 * size.y / 8) {
      SDL_WarpMouse(static_cast<uint16_t>(size.x / 2), static_cast<uint16_t>(size.y / 2));
      SDL_PumpEvents();
      // The centre becomes the new reference, or the warp itself would be counted as motion next
      // time.
      last_real_pos = XYPair{size.x / 2, size.y / 2};
      if (debugging_io) debugline("gfx_sdl: clipped mouse warped");
    } else {
      last_real_pos = XYPair{x, y};
    }
    // Limiting the stored position means that pushing on against an edge builds up nothing, and
    // moving back takes effect at once.
    if (mouse_pos.x > clip_bounds[1]) mouse_pos.x = clip_bounds[1];
    else if (mouse_pos.x < clip_bounds[0]) mouse_pos.x = clip_bounds[0];
    if (mouse_pos.y > clip_bounds[3]) mouse_pos.y = clip_bounds[3];
    else if (mouse_pos.y < clip_bounds[2]) mouse_pos.y = clip_bounds[2];
  }
  return buttons;
}

void io_sdl_apply_mouserect(const SdlMouseRect& rect) {
  const bool video = SDL_WasInit(SDL_INIT_VIDEO);
  // Confinement starts on a rectangle with xmin of 0 or more and ends on xmin -1. If it is already
  // on, a new rectangle changes only the bounds.
  if (!mouse_clipped && rect.xmin >= 0) {
    mouse_clipped = true;
    // The game's pointer starts from where the real one is, so it does not jump when the real one
    // is centred.
    if (video) SDL_GetMouseState(&mouse_pos.x, &mouse_pos.y);
    XYPair size = window_size();
    XYPair centre{size.x / 2, size.y / 2};
    if (video && has_focus()) {
      SDL_WarpMouse(static_cast<uint16_t>(centre.x), static_cast<uint16_t>(centre.y));
      SDL_PumpEvents();
    }
    last_real_pos = centre;
  } else if (mouse_clipped && rect.xmin == -1) {
    mouse_clipped = false;
    // Puts the real pointer where the game's pointer was, so that releasing it shows no jump.
    if (video) SDL_WarpMouse(static_cast<uint16_t>(mouse_pos.x), static_cast<uint16_t>(mouse_pos.y));
  }
  // A game pixel's whole zoomed block lies inside the bounds.
  const int32_t z = gfx_sdl.zoom;
  // At zoom 2, xmin 10 and xmax 19 give bounds 20 to 39. The zoom is baked in, so a zoom change
  // needs this call again.
  clip_bounds[0] = rect.xmin * z;
  clip_bounds[1] = (rect.xmax + 1) * z - 1;
  clip_bounds[2] = rect.ymin * z;
  clip_bounds[3] = (rect.ymax + 1) * z - 1;
}

void gfx_sdl_setup_input_slots() {
  io_init = sdl_io_init;
  io_pollkeyevents = sdl_pollkeyevents;
  io_waitprocessing = sdl_waitprocessing;
  io_keybits = io_sdl_keybits;
  // Key state is delivered through io_keybits, so this slot leaves its array untouched.
  io_updatekeys = [](int32_t*) {};
  io_enable_textinput = io_sdl_enable_textinput;
  io_textinput = io_sdl_textinput;
  io_get_clipboard_text = io_sdl_get_clipboard_text;
  io_set_clipboard_text = io_sdl_set_clipboard_text;
  io_show_virtual_keyboard = sdl_io_nothing;
  io_hide_virtual_keyboard = sdl_io_nothing;
  io_show_virtual_gamepad = sdl_io_nothing;
  io_hide_virtual_gamepad = sdl_io_nothing;
  io_remap_android_gamepad = [](int32_t, int32_t*) {};
  io_remap_touchscreen_button = [](int32_t, int32_t) {};
  io_mousebits = sdl_mousebits;
  io_getmouse = sdl_getmouse;
  io_setmousevisibility = sdl_setmousevisibility;
  io_setmouse = sdl_setmouse;
  io_mouserect = sdl_mouserect;
  io_get_joystick_state = io_sdl_get_joystick_state;
}
