// The back-end function table: every display and input entry point of the
// program is one global function pointer here. set_gfxio_defaults gives every
// slot that has a default its default; the chosen back end then overwrites
// the slots it implements. A slot whose default is null is optional and its
// callers test it first; slots without a default ("none") are filled by every
// working back end.
//
// The slots that the lower libraries call (gfx_present, gfx_setpal, the
// Surface slots, ...) and the BackendPalette record are declared in
// core/needs_backends.h, which this header includes; the rest are declared
// here. All of them are defined in src/backends/gfxio_table.cpp.
//
// Booleans passed to and returned from slots are int32: 0 false, non-zero
// (as a rule -1) true. Strings are NUL-terminated 8-bit; the clipboard slots
// use UTF-8.
#pragma once
#include <cstdint>
#include <mutex>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gfx.h"
#include "core/xypair.h"

struct IOJoystickState;   // the joystick record that io_get_joystick_state fills

// ---- Records exchanged through the table -----------------------------------------

// Rectangle of inclusive corners; operations clip it to their Surface.
struct SurfaceRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The back end's window state, owned by the back end and valid until the next
// gfx_getwindowstate. `structsize` is the number of fields that follow; read a
// field only when structsize reaches its number.
struct WindowState {
  int32_t structsize = 9;
  int32_t focused = 0;          // 1: has input focus
  int32_t minimised = 0;        // 2
  int32_t fullscreen = 0;       // 3
  int32_t unused4 = 0;          // 4: never set by this system's back ends
  int32_t mouse_over = 0;       // 5: the pointer is over the window
  int32_t window_width = 0;     // 6: in screen pixels
  int32_t window_height = 0;    // 7
  int32_t zoom = 0;             // 8
  int32_t maximised = 0;        // 9: the window fills the desktop's width
};

// Display settings: 14 words, word 0 is 12 and the others start at 0. A caller
// presets -1 or -2 in words a back end may leave alone, to see whether it did.
struct GfxSettings {
  int32_t words[14] = {12};
  static constexpr int kAspectRatio = 3;   // 0 changeable, non-zero preserve
  static constexpr int kUpscaler = 8;      // 0 nearest-neighbour, non-zero smooth
  static constexpr int kUpscalerZoom = 9;  // 1..4
  static constexpr int kBilinear = 10;     // YES/NO
  static constexpr int kVsync = 11;        // YES/NO
  static constexpr int kHeadless = 13;     // non-zero: no window
};

using PostEventFunc = int32_t (*)(int32_t event, int32_t value_a, int32_t value_b);

// What gfx_Initialize is given.
struct GfxInitData {
  int32_t structsize = 6;                     // fields that follow
  const char* windowtitle = nullptr;          // "Q.U.E.NDA.R.O."
  const char* windowicon = nullptr;           // "FB_PROGRAM_ICON"
  void (*terminate_signal)() = nullptr;       // PostTerminateSignal, the close request
  DebugHook debug_hook = nullptr;             // the system's error-level entry
  PostEventFunc post_event = nullptr;
};

// Vertex records of the polygon slots. Colours are 32-bit words whose bytes in
// memory are blue, green, red, alpha, as in RGBcolor.
struct ColorVertex {
  float x = 0, y = 0;
  RGBcolor col;
};
struct TexVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;   // 0.0 .. 1.0 spans the texture once
};
struct TexColorVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  RGBcolor col;
};

// ---- Lifecycle slots -------------------------------------------------------------

extern int32_t (*gfx_getversion)();                       // null default
extern int32_t (*gfx_Initialize)(const GfxInitData* info);  // null default
// The older initialisation: close-request callback, icon name, a zeroed info
// buffer of buffer_size + 1 bytes for a line of information or an error.
extern int32_t (*gfx_init)(void (*terminate_signal)(), const char* windowicon, char* info_buffer,
                           int32_t buffer_size);  // null default
// gfx_close: see core/needs_backends.h.
extern void (*gfx_setdebugfunc)(DebugHook hook);  // null default
extern void (*io_init)();

// ---- Display slots (gfx_present, gfx_setpal, gfx_printchar in needs_backends.h) -------

// 0: the back end did not save a screenshot (the system then writes one).
extern int32_t (*gfx_screenshot)(const char* fname_without_extension);

// ---- Window slots (gfx_windowtitle in needs_backends.h) ---------------------------------

extern void (*gfx_setwindowed)(int32_t windowed);
extern WindowState* (*gfx_getwindowstate)();
extern void (*gfx_get_screen_size)(int32_t* width, int32_t* height);
// Width below 1 keeps the size, a zoom outside 1..16 keeps the zoom. Null
// default: the zoom then goes through gfx_setoption("zoom", ...).
extern void (*gfx_set_window_size)(int32_t width, int32_t height, int32_t zoom);
extern int32_t (*gfx_supports_variable_resolution)();
// Non-zero when the user resized the window since the last call; the new size
// in game pixels then goes into *new_size.
extern int32_t (*gfx_get_resize)(XYPair* new_size);
extern int32_t (*gfx_set_resizable)(int32_t enable, int32_t min_width, int32_t min_height);
extern void (*gfx_recenter_window_hint)();
extern float (*gfx_get_safe_zone_margin)();
extern void (*gfx_set_safe_zone_margin)(float fraction);
extern int32_t (*gfx_supports_safe_zone_margin)();
// Non-zero: frame pacing keeps tick lengths in whole milliseconds.
extern int32_t (*gfx_slot_directx_flag)();

// ---- Option and settings slots ------------------------------------------------------

// The number of command-line words used: 0 not recognised, 1, or 2 with value.
extern int32_t (*gfx_setoption)(const char* name, const char* value);
extern const char* (*gfx_describe_options)();
extern void (*gfx_get_settings)(GfxSettings* settings);
extern void (*gfx_set_settings)(GfxSettings* settings);

// ---- Input slots (io_setmouse, io_mouserect, clipboard in needs_backends.h) -------------

extern void (*io_pollkeyevents)();
extern void (*io_waitprocessing)();
// Bit 0 down, bit 1 went down since the previous call.
extern void (*io_keybits)(int32_t keys[128]);
// Polling thread: sets bit 3 of every key down now, leaves the other bits.
extern void (*io_updatekeys)(int32_t keys[128]);
extern void (*io_enable_textinput)(int32_t enable);
// Text typed since the last call, NUL-terminated; null default.
extern void (*io_textinput)(char16_t* buffer, int32_t buffer_bytes);
extern void (*io_show_virtual_keyboard)();
extern void (*io_hide_virtual_keyboard)();
extern void (*io_show_virtual_gamepad)();
extern void (*io_hide_virtual_gamepad)();
// Scancodes for Up, Right, Down, Left, A, B, X, Y, L1, R1, L2, R2 of player 0..3.
extern void (*io_remap_android_gamepad)(int32_t player, int32_t scancodes[12]);
extern void (*io_remap_touchscreen_button)(int32_t button, int32_t scancode);
extern void (*io_mousebits)(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons,
                            int32_t* clicks);
extern void (*io_getmouse)(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons);
// -1 show, 0 hide, -2 the back end's default.
extern void (*io_setmousevisibility)(int32_t state);
extern int32_t (*io_get_joystick_state)(int32_t joynum, IOJoystickState* state);  // null default
// Older joystick read, x and y -100..100; null default.
extern int32_t (*io_readjoysane)(int32_t joynum, int32_t* buttons, int32_t* x, int32_t* y);

// ---- Polygon slots ---------------------------------------------------------------------
// Their defaults forward to the software rasteriser; nothing else calls them.

extern void (*gfx_renderQuadColor)(const ColorVertex quad[4], const SurfaceRect* clip,
                                   Surface* target, const DrawOptions* opts);
extern void (*gfx_renderQuadTexture)(const TexVertex quad[4], Surface* texture,
                                     const RGBcolor* palette, const SurfaceRect* clip,
                                     Surface* target, const DrawOptions* opts);
extern void (*gfx_renderQuadTextureColor)(const TexColorVertex quad[4], Surface* texture,
                                          const RGBcolor* palette, const SurfaceRect* clip,
                                          Surface* target, const DrawOptions* opts);
extern void (*gfx_renderTriangleColor)(const ColorVertex tri[3], const SurfaceRect* clip,
                                       Surface* target, const DrawOptions* opts);
extern void (*gfx_renderTriangleTexture)(const TexVertex tri[3], Surface* texture,
                                         const RGBcolor* palette, const SurfaceRect* clip,
                                         Surface* target, const DrawOptions* opts);
extern void (*gfx_renderTriangleTextureColor)(const TexColorVertex tri[3], Surface* texture,
                                              const RGBcolor* palette, const SurfaceRect* clip,
                                              Surface* target, const DrawOptions* opts);

// ---- Filling the table -------------------------------------------------------------------

// Writes the default of every slot that has one (null for the optional slots
// whose default is null); slots without a default are left as they are.
void set_gfxio_defaults();

// Set from the loaded back end's record: display start-up starts the input
// polling thread only when it is set.
extern bool wantpollingthread;

// What the polling thread gathers for the generic io_keybits / io_mousebits,
// written only while it holds gfxmutex. pending_keys: bit 0 down at the last
// poll, bit 1 went down since the last read. pending_clicks: buttons that went
// down at some poll since the last read; pending_buttons: down at the last poll.
extern int32_t pending_keys[128];
extern int32_t pending_clicks;
extern int32_t pending_buttons;

// ---- The GFX_ENTER guard ---------------------------------------------------------------
// One lock serialises back-end calls between the main thread and the input
// polling thread. The polling thread locks gfxmutex directly and never touches
// gfx_entered (core/needs_backends.h), so the flag only catches re-entry on
// the main thread. The mutex is not re-entrant: a guarded call never makes
// another guarded call.

extern std::mutex gfxmutex;

// Enters the guard: false (after the level-6 report "GFX_ENTER reentered!")
// when it is already entered, and then the guarded call must be skipped.
bool gfx_enter();
// Leaves the guard taken by a successful gfx_enter.
void gfx_leave();

// The guard as a scope:
//   { GfxEnter guard; if (guard) gfx_present(page, pal); }
class GfxEnter {
 public:
  GfxEnter() : entered_(gfx_enter()) {}
  ~GfxEnter() {
    if (entered_) gfx_leave();
  }
  GfxEnter(const GfxEnter&) = delete;
  GfxEnter& operator=(const GfxEnter&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  bool entered_;
};

// Runs one statement under the guard, or skips it on re-entry:
//   GFX_ENTER(result = gfx_present(page, pal));
#define GFX_ENTER(statement)     \
  do {                           \
    GfxEnter gfx_enter_guard_;   \
    if (gfx_enter_guard_) {      \
      statement;                 \
    }                            \
  } while (0)
