// A display and input back end for tests: it has no window. Presented pages
// are copied into memory where a test reads them back, keys come from a
// scripted queue, and time is a clock the test sets.
//
//   headless_backend_install();
//   headless_queue_press(1);            // ESC, pressed and released in one frame
//   ... code under test presents a page and reads keys ...
//   EXPECT_EQ(headless_pixel_rgb(0, 0), 0xFF0000u);
//   headless_backend_uninstall();
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/gfxio.h"

// ---- Installing -----------------------------------------------------------------------

// set_gfxio_defaults, then fills the slots of a back end (gfxbackend becomes
// "headless"); also resets the state below.
void headless_backend_install();
// Puts back the slots as they were before the install and empties gfxbackend.
void headless_backend_uninstall();
// Forgets presented pages, queued keys, mouse, window state and call counts.
void headless_backend_reset();

// ---- Time ---------------------------------------------------------------------------------

// The clock the test controls. The function table has no time slot, so only
// code that asks the headless back end for the time sees it.
extern int64_t headless_clock_ms;
inline double headless_clock_seconds() { return headless_clock_ms / 1000.0; }

// ---- Presented pages ----------------------------------------------------------------------

struct HeadlessPage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = 0;               // 0 8-bit, 1 32-bit
  std::vector<uint8_t> pixels8;     // width * height, 8-bit pages
  std::vector<uint32_t> pixels32;   // width * height, 32-bit pages (0xAARRGGBB)
  bool has_palette = false;
  RGBcolor palette[256] = {};       // the palette given with an 8-bit page
};

// How many times gfx_present was called, and what it was given last.
int headless_present_count();
const HeadlessPage& headless_last_page();
// The colour on screen at (x, y) of the last page as 0xRRGGBB: through its
// palette for an 8-bit page (or the last gfx_setpal palette when the page
// came without one). 0 outside the page or when nothing was presented.
uint32_t headless_pixel_rgb(int x, int y);
// The palette index at (x, y) of the last 8-bit page; -1 when there is none.
int headless_pixel_index(int x, int y);

// The last palette given to gfx_setpal, and how often it was called.
int headless_setpal_count();
const RGBcolor* headless_last_setpal();

// ---- Keys ------------------------------------------------------------------------------------

struct HeadlessKeyEvent {
  int scancode = 0;   // 0..127
  bool down = true;
};

// Each io_keybits call takes the next step of the queue (none: nothing
// changes), applies its events in order, and reports for every key bit 0 =
// held now and bit 1 = went down during that step.
void headless_queue_step(const std::vector<HeadlessKeyEvent>& events);
// A step in which the key goes down and up again: bit 1 without bit 0.
void headless_queue_press(int scancode);
// A step in which no key changes and the mouse moves to (x, y) with these
// buttons held (bit 0 left); it stays there until another such step.
void headless_queue_mouse(int32_t x, int32_t y, int32_t buttons);
// Steps in which nothing happens.
void headless_queue_idle(int steps);
// Steps not taken yet.
int headless_queued_steps();
// io_updatekeys (the polling thread's read) sets bit 3 on every key held now;
// it does not take steps from the queue.

// ---- Mouse, window and the rest -------------------------------------------------------------

// What io_getmouse answers (io_mousebits is the table's generic one).
struct HeadlessMouse {
  int32_t x = 0, y = 0, wheel = 0, buttons = 0;
};
extern HeadlessMouse headless_mouse;

// The record gfx_getwindowstate answers: 9 fields, focused, in a window.
extern WindowState headless_window_state;

// What the window and cursor slots were last given.
extern std::string headless_window_title;
extern int32_t headless_windowed;
extern int32_t headless_mouse_visibility;
// Calls of gfx_close and io_init since the last reset.
extern int headless_close_count;
extern int headless_io_init_count;
