// What the files of the SDL back end share (video, presentation, events).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "backends/sdl/gfx_sdl.h"
#include "gfx/gfxio.h"

extern SDL_Surface* screensurface;   // what SDL_SetVideoMode returned
extern SDL_Surface* screenbuffer;    // the zoomed intermediate image
extern SDL_Rect dest_rect;           // where the 8-bit screenbuffer is blitted
extern SDL_Color sdlpalette[256];
extern std::string sdl_windowtitle;

// The mouse confinement in game pixels; all -1 = free.
struct SdlMouseRect {
  int32_t xmin = -1, xmax = -1, ymin = -1, ymax = -1;
};
extern SdlMouseRect sdl_mouse_rect;
// Key words of scancodes 0..127 (bit 0 down, bit 1 went down since the last read).
extern int32_t sdl_keystate[128];

// -1 on success, 0 on failure; bitdepth 0 = the desktop's depth.
int32_t gfx_sdl_set_screen_mode(int32_t bitdepth, bool quiet);
// 0 shown, 1 not shown.
int32_t gfx_sdl_present_internal(const void* pixels, int32_t width, int32_t height,
                                 int32_t bitdepth);
void gfx_sdl_8bit_update_screen();
SDL_Surface* gfx_sdl_get_screenbuffer(XYPair size, int32_t bitdepth);
// Frees the zoomed intermediate image, if any.
void free_screenbuffer();
void gfx_sdl_recenter_window_hint();
// The cursor rule: shown for visibility -1, and for -2 in a window.
void gfx_sdl_apply_cursor_rule();
// A message of the back end's own that came up in the event pump (inside
// the GFX_ENTER guard, where no key can be read, or in the middle of the
// events a key wait would need): shown by the first slot called outside
// both (gfx_get_resize, which every presentation asks next).
extern std::string deferred_notification;
void gfx_sdl_show_deferred_notification();

// ---- The event side (a minimal pump until the full input half exists) ----------
void gfx_sdl_process_events();
// Whether an event is being handled now (Alt+Enter switches from there).
bool gfx_sdl_in_event_pump();
uint8_t io_sdl_update_mouse();
void io_sdl_apply_mouserect(const SdlMouseRect& rect);
// Fills the input slots of the table.
void gfx_sdl_setup_input_slots();
