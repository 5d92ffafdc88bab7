// Stand-ins for the display, input and audio back ends, until they exist.
// Queries answer "no back end, no input"; operations that need a back end
// log once that it is not available and do nothing or report failure.
#include <atomic>
#include <string>
#include <vector>

#include "backends/input_queries.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"

namespace {

void not_available(const char* name, std::atomic<bool>& said) {
  if (!said.exchange(true)) debugline(std::string(name) + ": not available yet");
}
#define NOT_YET(name)                        \
  do {                                       \
    static std::atomic<bool> said_{false};   \
    not_available(name, said_);              \
  } while (0)

int tickcount = 0;
MouseInfo mouse_state;
std::vector<Keybind> no_bindings;

}  // namespace

// ---- Keys ----------------------------------------------------------------------

int keyval(int) {
  NOT_YET("keyval");
  return 0;
}
int key_held_ms(int, int, bool) {
  NOT_YET("key_held_ms");
  return 0;
}
int player_keyval(int, int, int32_t*, int, int, bool, bool) {
  NOT_YET("player_keyval");
  return 0;
}
bool sluggish_keyval(int, int) {
  NOT_YET("sluggish_keyval");
  return false;
}
std::string getinputtext() {
  NOT_YET("getinputtext");
  return "";
}
void setkeys(bool) { NOT_YET("setkeys"); }
int wait_for_any_key(bool, int, bool) {
  NOT_YET("wait_for_any_key");
  return 0;
}
void wait_for_all_keys_released() {}   // nothing can be held
std::string get_buttonname_code(int) {
  NOT_YET("get_buttonname_code");
  return "";
}
std::vector<Keybind>* get_keymap(int) {
  NOT_YET("get_keymap");
  no_bindings.clear();
  return &no_bindings;
}
void set_keymap(int, const std::vector<Keybind>&) { NOT_YET("set_keymap"); }

// ---- Mouse -------------------------------------------------------------------------

MouseInfo* readmousestate() { return &mouse_state; }
int getcursorvisibility() { return -2; }
void setcursorvisibility(int) { NOT_YET("setcursorvisibility"); }
void show_cursor_now() { NOT_YET("show_cursor_now"); }

// ---- Pages and frame pacing ------------------------------------------------------

int32_t vpage_bitdepth = 8;
int allocatepage(int, int, int) {
  NOT_YET("allocatepage");
  return -1;
}
void switch_to_32bit_vpages() { NOT_YET("switch_to_32bit_vpages"); }
void switch_to_8bit_vpages() { NOT_YET("switch_to_8bit_vpages"); }
void setvispage(int, bool) { NOT_YET("setvispage"); }
void setwait(double, double) { NOT_YET("setwait"); }
void setvis_deadline() { NOT_YET("setvis_deadline"); }
void setvis_deadline_ms(double) { NOT_YET("setvis_deadline_ms"); }
bool dowait() {
  NOT_YET("dowait");
  ++tickcount;   // the tick count is the number of dowait calls
  return true;   // no deadline is pending, so a redraw is always due
}
int get_tickcount() { return tickcount; }

void lock_resolution() { NOT_YET("lock_resolution"); }
void unlock_resolution(int, int) { NOT_YET("unlock_resolution"); }
void set_resolution(int, int) { NOT_YET("set_resolution"); }
bool resolution_unlocked() { return false; }
bool try_get_fullscreen(bool&) { return false; }   // no back end can tell

void show_overlay_message(const std::string&, double) { NOT_YET("show_overlay_message"); }
int giffps = 30;
std::string screenshot_dir;
void stop_recording_input(const std::string& message, int level) {
  // No recording can be open; the message itself is still worth keeping.
  if (!message.empty()) debug_at_level(level, message);
}

// ---- Palettes --------------------------------------------------------------------

void setpal(const RGBcolor[256]) { NOT_YET("setpal"); }
void setdrawpalette(const RGBcolor[256]) { NOT_YET("setdrawpalette"); }
void setpal_solid(RGBcolor) { NOT_YET("setpal_solid"); }
void restore_post_flash_palette() { NOT_YET("restore_post_flash_palette"); }
int32_t palette_normal = -1;
RGBcolor flash_colour;
bool palette_changed = false;

// ---- The back-end function table --------------------------------------------------

std::string gfxbackend;
bool gfx_entered = false;
bool headless = false;

namespace {

void no_gfx_close() { NOT_YET("gfx_close"); }
int no_gfx_present(Surface*, BackendPalette*) {
  NOT_YET("gfx_present");
  return -1;
}
void no_gfx_setpal(const RGBcolor[256]) { NOT_YET("gfx_setpal"); }
void no_gfx_windowtitle(const char*) { NOT_YET("gfx_windowtitle"); }
void no_io_setmouse(int32_t, int32_t) { NOT_YET("io_setmouse"); }
void no_io_mouserect(int32_t, int32_t, int32_t, int32_t) { NOT_YET("io_mouserect"); }
// The table's own defaults for the clipboard: no text, nothing to set.
char* default_io_get_clipboard_text() { return nullptr; }
void default_io_set_clipboard_text(const char*) {}

int no_surfaceCreate(int32_t, int32_t, int32_t, int32_t, Surface** out) {
  NOT_YET("gfx_surfaceCreate");
  if (out) *out = nullptr;
  return -1;
}
int no_surfaceCreateView(Surface*, int32_t, int32_t, int32_t, int32_t, Surface** out) {
  NOT_YET("gfx_surfaceCreateView");
  if (out) *out = nullptr;
  return -1;
}
int no_surfaceCreatePixelsView(void*, int32_t, int32_t, int32_t, int32_t, Surface** out) {
  NOT_YET("gfx_surfaceCreatePixelsView");
  if (out) *out = nullptr;
  return -1;
}
int no_surfaceCreateFrameView(Frame*, Surface** out) {
  NOT_YET("gfx_surfaceCreateFrameView");
  if (out) *out = nullptr;
  return -1;
}
int no_surfaceDestroy(Surface** holder) {
  if (!holder) return -1;
  if (*holder) NOT_YET("gfx_surfaceDestroy");
  return *holder ? -1 : 0;
}
Surface* no_surfaceReference(Surface* surface) {
  if (surface) NOT_YET("gfx_surfaceReference");
  return surface;
}
int no_surfaceFill(int32_t, const SurfaceRect*, Surface*) {
  NOT_YET("gfx_surfaceFill");
  return -1;
}
int no_surfaceFillAlpha(RGBcolor, double, const SurfaceRect*, Surface*) {
  NOT_YET("gfx_surfaceFillAlpha");
  return -1;
}
int no_surfaceCopy(const SurfaceRect*, Surface*, const RGBcolor*, Palette16*, const SurfaceRect*,
                   Surface*, const DrawOptions*) {
  NOT_YET("gfx_surfaceCopy");
  return -1;
}
// The table's default: a palette the system owns (ownership word 0) is only
// let go, one a back end allocated is freed.
void default_paletteDestroy(BackendPalette** holder) {
  if (!holder) return;
  if (*holder && (*holder)->owned != 0) delete *holder;
  *holder = nullptr;
}

}  // namespace

void (*gfx_close)() = no_gfx_close;
int (*gfx_present)(Surface*, BackendPalette*) = no_gfx_present;
void (*gfx_setpal)(const RGBcolor[256]) = no_gfx_setpal;
void (*gfx_windowtitle)(const char*) = no_gfx_windowtitle;
void (*gfx_printchar)(int32_t, int32_t, int32_t, int32_t) = nullptr;
void (*io_setmouse)(int32_t, int32_t) = no_io_setmouse;
void (*io_mouserect)(int32_t, int32_t, int32_t, int32_t) = no_io_mouserect;
char* (*io_get_clipboard_text)() = default_io_get_clipboard_text;
void (*io_set_clipboard_text)(const char*) = default_io_set_clipboard_text;
int (*gfx_surfaceCreate)(int32_t, int32_t, int32_t, int32_t, Surface**) = no_surfaceCreate;
int (*gfx_surfaceCreateView)(Surface*, int32_t, int32_t, int32_t, int32_t,
                             Surface**) = no_surfaceCreateView;
int (*gfx_surfaceCreatePixelsView)(void*, int32_t, int32_t, int32_t, int32_t,
                                   Surface**) = no_surfaceCreatePixelsView;
int (*gfx_surfaceCreateFrameView)(Frame*, Surface**) = no_surfaceCreateFrameView;
int (*gfx_surfaceDestroy)(Surface**) = no_surfaceDestroy;
Surface* (*gfx_surfaceReference)(Surface*) = no_surfaceReference;
int (*gfx_surfaceFill)(int32_t, const SurfaceRect*, Surface*) = no_surfaceFill;
int (*gfx_surfaceFillAlpha)(RGBcolor, double, const SurfaceRect*, Surface*) = no_surfaceFillAlpha;
int (*gfx_surfaceCopy)(const SurfaceRect*, Surface*, const RGBcolor*, Palette16*,
                       const SurfaceRect*, Surface*, const DrawOptions*) = no_surfaceCopy;
void (*gfx_paletteDestroy)(BackendPalette**) = default_paletteDestroy;
