// The headless test back end: see headless_backend.h.
#include "support/headless_backend.h"

#include "core/needs_backends.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <mutex>

#include "gfx/surface.h"

int64_t headless_clock_ms = 0;
HeadlessMouse headless_mouse;
WindowState headless_window_state;
std::string headless_window_title;
// Stays -1 until gfx_setwindowed stores its argument here, so a test can tell that no call came.
int32_t headless_windowed = -1;
// Stays -2 until io_setmousevisibility is called.
int32_t headless_mouse_visibility = -2;
int headless_close_count = 0;
int headless_io_init_count = 0;

namespace {

HeadlessPage last_page;
int present_count = 0;
// Kept apart from last_page, because a palette set here outlasts the pages and colours those 8-bit
// pages that bring none.
RGBcolor setpal_palette[256];
int setpal_count = 0;

// The key queue is also read by io_updatekeys, which a polling thread may
// call, so it has a lock of its own.
std::mutex key_mutex;
// Runs in step with mouse_steps: whatever adds, takes or clears entries does so in both under
// key_mutex, so that entry i of each belongs to the same step.
std::deque<std::vector<HeadlessKeyEvent>> key_steps;
// Beside each key step: the mouse it moves to, when the step sets one.
std::deque<std::optional<HeadlessMouse>> mouse_steps;
// Carries over from step to step: a key that went down stays held until an event releases it.
bool key_held[128] = {};

// ---- Slots -----------------------------------------------------------------------------

int32_t hl_getversion() { return 2; }
int32_t hl_init(void (*)(), const char*, char* info, int32_t size) {
  // info needs room for size + 1 bytes, since snprintf is given that limit and counts the ending
  // zero in it.
  if (info && size > 0) std::snprintf(info, size + 1, "%s", "headless test back end");
  return 1;
}
void hl_close() { headless_close_count++; }
void hl_io_init() { headless_io_init_count++; }

int hl_present(Surface* page, BackendPalette* pal) {
  // A null page is refused before anything changes: the count and the last page stay as they were.
  if (!page) return -1;
  present_count++;
  // Starting from an empty record drops the previous page's pixels and palette, so a page without
  // a palette is not shown through an older one.
  last_page = HeadlessPage{};
  last_page.width = page->width;
  last_page.height = page->height;
  last_page.format = page->format;
  size_t n = size_t(page->width) * page->height;
  if (page->format == SURFACE_32BIT) {
    last_page.pixels32.resize(n);
    // Rows are copied one at a time because pitch may be larger than width, while the copy has no
    // gaps. With width 320 and pitch 328, row 2 is read from pixel 656 and stored at 640.
    for (int y = 0; y < page->height; y++)
      std::memcpy(&last_page.pixels32[size_t(y) * page->width],
                  page->pixels32() + int64_t(y) * page->pitch, size_t(page->width) * 4);
  } else {
    last_page.pixels8.resize(n);
    // The same row by row copy, with one byte a pixel, so the width is also the byte count.
    for (int y = 0; y < page->height; y++)
      std::memcpy(&last_page.pixels8[size_t(y) * page->width],
                  page->pixels8() + int64_t(y) * page->pitch, page->width);
  }
  if (pal) {
    last_page.has_palette = true;
    std::memcpy(last_page.palette, pal->col, sizeof last_page.palette);
  }
  return 0;
}

void hl_setpal(const RGBcolor pal[256]) {
  setpal_count++;
  std::memcpy(setpal_palette, pal, sizeof setpal_palette);
}
int32_t hl_screenshot(const char*) { return 0; }
void hl_setwindowed(int32_t windowed) { headless_windowed = windowed; }
void hl_windowtitle(const char* title) { headless_window_title = title ? title : ""; }
WindowState* hl_getwindowstate() { return &headless_window_state; }
int32_t hl_setoption(const char*, const char*) { return 0; }
const char* hl_describe_options() { return ""; }
void hl_get_settings(GfxSettings* settings) {
  if (settings) settings->words[GfxSettings::kHeadless] = 1;
}

void hl_keybits(int32_t keys[128]) {
  std::lock_guard<std::mutex> lock(key_mutex);
  // Begins empty on each call, so a press is reported by one call alone, while key_held lasts.
  bool pressed[128] = {};
  if (!key_steps.empty()) {
    for (const HeadlessKeyEvent& ev : key_steps.front()) {
      // Skips scancodes that would index outside the 128 entries.
      if (ev.scancode < 0 || ev.scancode > 127) continue;
      // A down event for a key already held is no new press. Down then up in one step gives 2;
      // down alone gives 3, and then 1 on later calls until the key is released.
      if (ev.down && !key_held[ev.scancode]) pressed[ev.scancode] = true;
      key_held[ev.scancode] = ev.down;
    }
    key_steps.pop_front();
    if (!mouse_steps.empty()) {
      // An empty entry leaves the mouse where the last move, or the test itself, put it.
      if (mouse_steps.front()) headless_mouse = *mouse_steps.front();
      mouse_steps.pop_front();
    }
  }
  for (int k = 0; k < 128; k++) keys[k] = (key_held[k] ? 1 : 0) | (pressed[k] ? 2 : 0);
}

void hl_updatekeys(int32_t keys[128]) {
  std::lock_guard<std::mutex> lock(key_mutex);
  // Adds the bit to what the caller's array already holds; nothing is cleared here, unlike in
  // hl_keybits, which overwrites each entry.
  for (int k = 0; k < 128; k++)
    if (key_held[k]) keys[k] |= 8;
}

void hl_getmouse(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons) {
  if (x) *x = headless_mouse.x;
  if (y) *y = headless_mouse.y;
  if (wheel) *wheel = headless_mouse.wheel;
  if (buttons) *buttons = headless_mouse.buttons;
}
void hl_setmousevisibility(int32_t state) { headless_mouse_visibility = state; }
void hl_setmouse(int32_t x, int32_t y) {
  headless_mouse.x = x;
  headless_mouse.y = y;
}
void hl_mouserect(int32_t, int32_t, int32_t, int32_t) {}

// The slots that set_gfxio_defaults does not reset, as they were before.
struct SavedSlots {
  // While this is false the pointers below hold nothing usable, so it is checked before they are
  // put back.
  bool saved = false;
  void (*close)();
  void (*io_init)();
  int (*present)(Surface*, BackendPalette*);
  void (*setpal)(const RGBcolor[256]);
  int32_t (*screenshot)(const char*);
  void (*setwindowed)(int32_t);
  void (*windowtitle)(const char*);
  WindowState* (*getwindowstate)();
  int32_t (*setoption)(const char*, const char*);
  const char* (*describe_options)();
  void (*setmousevisibility)(int32_t);
  void (*setmouse)(int32_t, int32_t);
  void (*mouserect)(int32_t, int32_t, int32_t, int32_t);
} saved;

}  // namespace

void headless_backend_reset() {
  last_page = HeadlessPage{};
  present_count = 0;
  std::fill(std::begin(setpal_palette), std::end(setpal_palette), RGBcolor{});
  setpal_count = 0;
  {
    // The lock is held just for the queue and the held keys, the state shared with hl_updatekeys.
    std::lock_guard<std::mutex> lock(key_mutex);
    key_steps.clear();
    mouse_steps.clear();
    std::memset(key_held, 0, sizeof key_held);
  }
  headless_clock_ms = 0;
  headless_mouse = HeadlessMouse{};
  headless_window_state = WindowState{};
  // A fresh window counts as focused with the mouse over it, so tests need not set this up first.
  headless_window_state.focused = 1;
  headless_window_state.mouse_over = 1;
  headless_window_state.zoom = 1;
  headless_window_title.clear();
  headless_windowed = -1;
  headless_mouse_visibility = -2;
  headless_close_count = 0;
  headless_io_init_count = 0;
}

void headless_backend_install() {
  scripted_key_input = true;
  // Only the first install saves. On a second install in a row the slots already hold the hl_
  // functions, and saving those would make the uninstall put them back.
  if (!saved.saved) {
    // The values must follow the order of the fields in SavedSlots. Slots of the same type, such
    // as gfx_close and io_init, could be swapped without a compile error.
    saved = SavedSlots{true,          gfx_close,          io_init,         gfx_present,
                       gfx_setpal,    gfx_screenshot,     gfx_setwindowed, gfx_windowtitle,
                       gfx_getwindowstate, gfx_setoption, gfx_describe_options,
                       io_setmousevisibility, io_setmouse, io_mouserect};
  }
  // Comes after the saving and before the assignments below, which would otherwise be partly
  // overwritten by the defaults.
  set_gfxio_defaults();
  gfx_getversion = hl_getversion;
  gfx_init = hl_init;
  gfx_close = hl_close;
  io_init = hl_io_init;
  gfx_present = hl_present;
  gfx_setpal = hl_setpal;
  gfx_screenshot = hl_screenshot;
  gfx_setwindowed = hl_setwindowed;
  gfx_windowtitle = hl_windowtitle;
  gfx_getwindowstate = hl_getwindowstate;
  gfx_setoption = hl_setoption;
  gfx_describe_options = hl_describe_options;
  gfx_get_settings = hl_get_settings;
  io_keybits = hl_keybits;
  io_updatekeys = hl_updatekeys;
  io_getmouse = hl_getmouse;
  io_setmousevisibility = hl_setmousevisibility;
  io_setmouse = hl_setmouse;
  io_mouserect = hl_mouserect;
  wantpollingthread = false;
  gfxbackend = "headless";
  // Done last, so each install starts with an empty queue, no presented page and counts at zero.
  headless_backend_reset();
}

void headless_backend_uninstall() {
  scripted_key_input = false;
  // Without an earlier install there is nothing to put back, and the slots saved here are left
  // alone.
  if (saved.saved) {
    gfx_close = saved.close;
    io_init = saved.io_init;
    gfx_present = saved.present;
    gfx_setpal = saved.setpal;
    gfx_screenshot = saved.screenshot;
    gfx_setwindowed = saved.setwindowed;
    gfx_windowtitle = saved.windowtitle;
    gfx_getwindowstate = saved.getwindowstate;
    gfx_setoption = saved.setoption;
    gfx_describe_options = saved.describe_options;
    io_setmousevisibility = saved.setmousevisibility;
    io_setmouse = saved.setmouse;
    io_mouserect = saved.mouserect;
  }
  // Covers the slots that are not in SavedSlots, such as io_keybits and io_getmouse, which would
  // otherwise still point at the hl_ functions.
  set_gfxio_defaults();
  gfxbackend.clear();
}

// ---- Reading back ------------------------------------------------------------------------

int headless_present_count() { return present_count; }
const HeadlessPage& headless_last_page() { return last_page; }

uint32_t headless_pixel_rgb(int x, int y) {
  const HeadlessPage& p = last_page;
  // Also covers the time before the first present: the width and height are then 0, so no
  // coordinate passes.
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return 0;
  size_t i = size_t(y) * p.width + x;
  // The mask drops the alpha byte: 0xFF102030 is returned as 0x102030.
  if (p.format == SURFACE_32BIT) return p.pixels32[i] & 0xFFFFFF;
  // The page's own palette wins over the one from gfx_setpal. Red 255, green 128 and blue 0 are
  // then packed as 0xFF8000.
  const RGBcolor& c = (p.has_palette ? p.palette : setpal_palette)[p.pixels8[i]];
  return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

int headless_pixel_index(int x, int y) {
  const HeadlessPage& p = last_page;
  // Answers -1 instead of 0 here, because 0 is a valid palette index.
  if (p.format != SURFACE_8BIT || x < 0 || y < 0 || x >= p.width || y >= p.height) return -1;
  return p.pixels8[size_t(y) * p.width + x];
}

int headless_setpal_count() { return setpal_count; }
const RGBcolor* headless_last_setpal() { return setpal_palette; }

// ---- The key queue ---------------------------------------------------------------------

void headless_queue_step(const std::vector<HeadlessKeyEvent>& events) {
  std::lock_guard<std::mutex> lock(key_mutex);
  key_steps.push_back(events);
  // Adds an empty entry, which keeps the queues paired and leaves the mouse alone when the step is
  // taken.
  mouse_steps.emplace_back();
}

void headless_queue_mouse(int32_t x, int32_t y, int32_t buttons) {
  std::lock_guard<std::mutex> lock(key_mutex);
  key_steps.emplace_back();
  // The wheel value is read now, when the step is queued, so a wheel change made before the step
  // is taken is overwritten by it.
  mouse_steps.push_back(HeadlessMouse{x, y, headless_mouse.wheel, buttons});
}

void headless_queue_press(int scancode) {
  headless_queue_step({{scancode, true}, {scancode, false}});
}

void headless_queue_idle(int steps) {
  std::lock_guard<std::mutex> lock(key_mutex);
  // A count of zero or less adds no steps.
  for (int i = 0; i < steps; i++) {
    key_steps.emplace_back();
    mouse_steps.emplace_back();
  }
}

int headless_queued_steps() {
  std::lock_guard<std::mutex> lock(key_mutex);
  return int(key_steps.size());
}
