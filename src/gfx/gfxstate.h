// The graphics layer's own state around the display back end: bringing the
// layer up and down, presenting a page or a palette, confining the mouse,
// and the stack that saves the whole graphics-and-input state around modal
// tool screens (debuggers, notifications, pickers).
//
// The layer calls itself "allmodex" in its messages. Everything here runs on
// the main thread; calls into the back end go through GFX_ENTER
// (gfx/gfxio.h) except where noted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_backends.h"   // Keybind
#include "core/needs_gfx.h"

// ---- Start-up and shutdown -------------------------------------------------------

// Brings the layer up: the clip-rectangle slot, the nearest-colour index,
// the 16-colour palette cache, video pages 0..3 of the current resolution
// (8-bit, cleared) and the key-macro file path. Called once by the display
// start-up before the first page is drawn.
void mode_setup();
// Shuts the layer down (program exit, back-end switch): closes the back end
// and then runs mode_teardown. Does nothing while the layer is down, and
// only logs "skipping gfx_close" when called from inside a back-end call.
void restoremode();
// The second half of restoremode: frees pages, fonts, the integer stack, the
// key-macro file and the clip slot. The page table keeps its length.
void mode_teardown();
// graphics_layer_up (), true between mode_setup and restoremode, is
// declared in core/needs_gfx.h.

// ---- Presenting -------------------------------------------------------------------

// Presents an 8-bit page through a Surface view of its Frame (nothing is
// shown when the back end cannot make the view). Runs inside the GFX_ENTER
// guard that its caller (setvispage) holds.
void present_frame_page(int32_t page);
// Presents a page whose Frame is backed by a Surface, directly.
void present_surface_page(int32_t page);
// Shows a changed display palette without a new page (fades, every step).
// May skip the back end when frame skipping says so.
void present_palette();

// Fills page `page` with palette index `colour` (-1: UI colour 0); declared
// in core/needs_gfx.h.
// void clear_page(int page, int colour = -1);

// ---- The mouse --------------------------------------------------------------------

// Moves the pointer; the remembered position (readmousestate) follows even
// when the guard refused the call.
void movemouse(int32_t x, int32_t y);
// Confines the mouse to xmin..xmax, ymin..ymax; all four -1 releases it.
void mouse_confine_rect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
// Lift a confinement around a modal screen and put it back afterwards.
// Pauses nest; the stored rectangle stays meanwhile.
void pause_mouse_rect();
void resume_mouse_rect();

struct MouseRectState {
  // Stored in the order x minimum, y minimum, x maximum, y maximum.
  int32_t xmin = -1, ymin = -1, xmax = -1, ymax = -1;
  bool active = false;
  int32_t pause_count = 0;
  // The window title without the " (ScrlLock to free mouse)" suffix; the
  // display start-up sets it together with the title it gives the back end.
  std::string window_title;
};
extern MouseRectState mouse_rect;

// ---- Modal tool screens -------------------------------------------------------------

struct GfxioState {
  int32_t cursor_visibility = 0;
  int32_t was_32bit = 0;
  int32_t resizable = 0;            // resolution_unlocked before the push
  int32_t animation_framerate = 0;
  int32_t speed_control = 0;        // use_speed_control before the push
  int32_t vpage = 0;
  int32_t dpage = 0;
  std::vector<Keybind> keymap;      // player 1's bindings before the push
};
extern std::vector<GfxioState> gfxio_state_stack;

// Save the graphics and input state and switch to what tool screens want
// (32-bit pages, the engine palette, a visible cursor, tool key bindings, a
// resizable window, speed control on); pop restores it. Pushes nest; a pop
// without a push is reported ("POP_GFXIO_STATE: Unmatched call!") and
// ignored.
void push_gfxio_state();
void pop_gfxio_state();

// How many modal tool screens are open (raised by push, lowered by pop).
extern int32_t modal_screen_depth;

// The input recording file that key macros are recorded into: the temporary
// folder + "macro" + process id + ".qndkeys" (set by mode_setup).
extern std::string macro_file;
