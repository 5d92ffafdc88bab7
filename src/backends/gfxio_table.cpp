// The back-end function table itself: one global pointer per slot, the
// defaults that set_gfxio_defaults writes, and the GFX_ENTER guard.
//
// Before any back end is loaded the slots already hold their defaults (so the
// software Surfaces work from the first line of the program), and the slots
// that have no default hold "no back end" functions that log once and fail
// or do nothing. gfx_setoption and gfx_describe_options start null: options
// can arrive before a back end exists and their callers test for that.
#include <atomic>
#include <string>

#include "backends/gfxio_defaults.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/gfxio.h"
#include "gfx/surface.h"

namespace {

// exchange sets the flag and returns its old value in one atomic step, so only one caller logs
// even when several threads arrive together.
void no_backend(const char* slot, std::atomic<bool>& said) {
  if (!said.exchange(true)) debugline(std::string(slot) + ": no display back end is loaded");
}
// A macro, because each expansion then has its own static flag and every function logs once for
// its own slot. Inside one shared function a single flag would silence all slots after the first.
// The do/while makes it one statement that takes a semicolon.
#define NO_BACKEND(slot)                   \
  do {                                     \
    static std::atomic<bool> said_{false}; \
    no_backend(slot, said_);               \
  } while (0)

// These functions match the signatures of their slots, so the slots can be called without a null
// test before a back end is loaded.
void none_gfx_close() { NO_BACKEND("gfx_close"); }
void none_io_init() { NO_BACKEND("io_init"); }
int none_gfx_present(Surface*, BackendPalette*) {
  NO_BACKEND("gfx_present");
  // Reports failure, so a caller that checks the result knows nothing was shown.
  return -1;
}
void none_gfx_setpal(const RGBcolor[256]) { NO_BACKEND("gfx_setpal"); }
int32_t none_gfx_screenshot(const char*) {
  NO_BACKEND("gfx_screenshot");
  return 0;   // not saved: the system writes the file itself
}
void none_gfx_setwindowed(int32_t) { NO_BACKEND("gfx_setwindowed"); }
void none_gfx_windowtitle(const char*) { NO_BACKEND("gfx_windowtitle"); }
WindowState* none_gfx_getwindowstate() {
  NO_BACKEND("gfx_getwindowstate");
  return nullptr;   // callers tolerate a null answer: nothing is known
}
void none_io_setmousevisibility(int32_t) { NO_BACKEND("io_setmousevisibility"); }
void none_io_setmouse(int32_t, int32_t) { NO_BACKEND("io_setmouse"); }
void none_io_mouserect(int32_t, int32_t, int32_t, int32_t) { NO_BACKEND("io_mouserect"); }

}  // namespace

// ---- State --------------------------------------------------------------------------

bool gfx_entered = false;
// Taken by gfx_enter and released by gfx_leave. It is not recursive, so a thread that holds it
// must not lock it again.
std::mutex gfxmutex;
bool wantpollingthread = false;
// Read by gfxio_default::keybits, which copies all the words and then keeps only bit 0 of each. A
// press is therefore reported to one reader: a word of 3 is handed out as 3 and reads 1 next time
// while the key stays down.
int32_t pending_keys[128] = {};
// Button presses gathered between two reads. gfxio_default::mousebits adds them to its clicks and
// buttons and then sets this to 0, so each press is handed out once.
int32_t pending_clicks = 0;
int32_t pending_buttons = 0;

// ---- Lifecycle -------------------------------------------------------------------------

int32_t (*gfx_getversion)() = nullptr;
// Null, like the other slots of this kind, means that no function has been put there, so test
// before calling.
int32_t (*gfx_Initialize)(const GfxInitData*) = nullptr;
int32_t (*gfx_init)(void (*)(), const char*, char*, int32_t) = nullptr;
// Not written by set_gfxio_defaults, so a value set by a back end stays until something else
// replaces it. The same goes for io_init, gfx_present and the other slots that start with a none_
// function.
void (*gfx_close)() = none_gfx_close;
void (*gfx_setdebugfunc)(DebugHook) = nullptr;
void (*io_init)() = none_io_init;

// ---- Display ----------------------------------------------------------------------------

int (*gfx_present)(Surface*, BackendPalette*) = none_gfx_present;
void (*gfx_setpal)(const RGBcolor[256]) = none_gfx_setpal;
int32_t (*gfx_screenshot)(const char*) = none_gfx_screenshot;
// Has no default function, and set_gfxio_defaults sets it back to null.
void (*gfx_printchar)(int32_t, int32_t, int32_t, int32_t) = nullptr;

// ---- Window ----------------------------------------------------------------------------

void (*gfx_setwindowed)(int32_t) = none_gfx_setwindowed;
void (*gfx_windowtitle)(const char*) = none_gfx_windowtitle;
WindowState* (*gfx_getwindowstate)() = none_gfx_getwindowstate;
// The default answers 0*0, which callers must take as an unknown size. It accepts null for either
// output.
void (*gfx_get_screen_size)(int32_t*, int32_t*) = gfxio_default::get_screen_size;
// Null by default, unlike its neighbours, so this slot needs a test before the call.
void (*gfx_set_window_size)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*gfx_supports_variable_resolution)() = gfxio_default::supports_variable_resolution;
// The default returns 0 and does not write the size, so the output means nothing unless the result
// is nonzero.
int32_t (*gfx_get_resize)(XYPair*) = gfxio_default::get_resize;
int32_t (*gfx_set_resizable)(int32_t, int32_t, int32_t) = gfxio_default::set_resizable;
void (*gfx_recenter_window_hint)() = gfxio_default::recenter_window_hint;
float (*gfx_get_safe_zone_margin)() = gfxio_default::get_safe_zone_margin;
void (*gfx_set_safe_zone_margin)(float) = gfxio_default::set_safe_zone_margin;
int32_t (*gfx_supports_safe_zone_margin)() = gfxio_default::supports_safe_zone_margin;
int32_t (*gfx_slot_directx_flag)() = gfxio_default::slot_directx_flag;

// ---- Options and settings ----------------------------------------------------------------

int32_t (*gfx_setoption)(const char*, const char*) = nullptr;
// Like gfx_setoption, this is left alone by set_gfxio_defaults, so a value already stored survives
// a refill of the table.
const char* (*gfx_describe_options)() = nullptr;
// The default does not write to the structure, so the caller must have filled it with usable
// values beforehand.
void (*gfx_get_settings)(GfxSettings*) = gfxio_default::get_settings;
void (*gfx_set_settings)(GfxSettings*) = gfxio_default::set_settings;

// ---- Input -------------------------------------------------------------------------------

void (*io_pollkeyevents)() = gfxio_default::no_events;
void (*io_waitprocessing)() = gfxio_default::no_events;
// Reading has a side effect: the default clears the went-down bits, so two readers in one frame
// would not both see a press.
void (*io_keybits)(int32_t[128]) = gfxio_default::keybits;
void (*io_updatekeys)(int32_t[128]) = gfxio_default::updatekeys;
void (*io_enable_textinput)(int32_t) = gfxio_default::enable_textinput;
void (*io_textinput)(char16_t*, int32_t) = nullptr;
// The default returns null, so callers must handle having no text.
char* (*io_get_clipboard_text)() = gfxio_default::get_clipboard_text;
void (*io_set_clipboard_text)(const char*) = gfxio_default::set_clipboard_text;
void (*io_show_virtual_keyboard)() = gfxio_default::no_virtual_controls;
void (*io_hide_virtual_keyboard)() = gfxio_default::no_virtual_controls;
void (*io_show_virtual_gamepad)() = gfxio_default::no_virtual_controls;
void (*io_hide_virtual_gamepad)() = gfxio_default::no_virtual_controls;
void (*io_remap_android_gamepad)(int32_t, int32_t[12]) = gfxio_default::remap_android_gamepad;
void (*io_remap_touchscreen_button)(int32_t, int32_t) = gfxio_default::remap_touchscreen_button;
// The default reads position and buttons through the io_getmouse slot. A back end that supplies
// only io_getmouse therefore gets click detection as well. For example, buttons going from 1 to 3
// gives clicks of 2.
void (*io_mousebits)(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) = gfxio_default::mousebits;
// The default leaves all its outputs unchanged. mousebits reads buttons straight after calling
// this slot, so callers should initialise the variables they pass.
void (*io_getmouse)(int32_t*, int32_t*, int32_t*, int32_t*) = gfxio_default::getmouse;
void (*io_setmousevisibility)(int32_t) = none_io_setmousevisibility;
void (*io_setmouse)(int32_t, int32_t) = none_io_setmouse;
void (*io_mouserect)(int32_t, int32_t, int32_t, int32_t) = none_io_mouserect;
// Null by default, as is io_readjoysane, so joystick code must test both before calling.
int32_t (*io_get_joystick_state)(int32_t, IOJoystickState*) = nullptr;
int32_t (*io_readjoysane)(int32_t, int32_t*, int32_t*, int32_t*) = nullptr;

// ---- Surfaces -----------------------------------------------------------------------------

int (*gfx_surfaceCreate)(int32_t, int32_t, int32_t, int32_t, Surface**) = surfaceCreate_SW;
int (*gfx_surfaceCreateView)(Surface*, int32_t, int32_t, int32_t, int32_t,
                             Surface**) = surfaceCreateView_SW;
int (*gfx_surfaceCreatePixelsView)(void*, int32_t, int32_t, int32_t, int32_t,
                                   Surface**) = surfaceCreatePixelsView;
int (*gfx_surfaceCreateFrameView)(Frame*, Surface**) = surfaceCreateFrameView_SW;
int (*gfx_surfaceDestroy)(Surface**) = surfaceDestroy_SW;
// The default only raises refcount and passes null through, so a function put in the destroy slot
// beside it has to use the same count.
Surface* (*gfx_surfaceReference)(Surface*) = gfxio_default::surface_reference;
// The default clips the rectangle to the Surface. It returns 0 when nothing is left to fill, and
// -1 only for a null Surface.
int (*gfx_surfaceFill)(int32_t, const SurfaceRect*, Surface*) = gfxio_default::surface_fill;
// The default handles 32-bit Surfaces only and returns -1 for others. Opacity becomes a weight out
// of 256: at 0.5 the weight is 128, so a channel of 200 over 100 gives 150.
int (*gfx_surfaceFillAlpha)(RGBcolor, double, const SurfaceRect*,
                            Surface*) = gfxio_default::surface_fill_alpha;
int (*gfx_surfaceCopy)(const SurfaceRect*, Surface*, const RGBcolor*, Palette16*,
                       const SurfaceRect*, Surface*, const DrawOptions*) = surfaceCopy_SW;
// The default deletes the palette only when its owned field is set, but sets the holder to null
// either way.
void (*gfx_paletteDestroy)(BackendPalette**) = gfxio_default::palette_destroy;

// ---- Polygons -----------------------------------------------------------------------------

void (*gfx_renderQuadColor)(const ColorVertex[4], const SurfaceRect*, Surface*,
                            const DrawOptions*) = gfxio_default::quad_color;
void (*gfx_renderQuadTexture)(const TexVertex[4], Surface*, const RGBcolor*, const SurfaceRect*,
                              Surface*, const DrawOptions*) = gfxio_default::quad_texture;
void (*gfx_renderQuadTextureColor)(const TexColorVertex[4], Surface*, const RGBcolor*,
                                   const SurfaceRect*, Surface*,
                                   const DrawOptions*) = gfxio_default::quad_texture_color;
void (*gfx_renderTriangleColor)(const ColorVertex[3], const SurfaceRect*, Surface*,
                                const DrawOptions*) = gfxio_default::triangle_color;
void (*gfx_renderTriangleTexture)(const TexVertex[3], Surface*, const RGBcolor*,
                                  const SurfaceRect*, Surface*,
                                  const DrawOptions*) = gfxio_default::triangle_texture;
void (*gfx_renderTriangleTextureColor)(const TexColorVertex[3], Surface*, const RGBcolor*,
                                       const SurfaceRect*, Surface*,
                                       const DrawOptions*) = gfxio_default::triangle_texture_color;

// ---- Filling the table ---------------------------------------------------------------------

// Runs before every back end is loaded, so that nothing of a previous back end
// survives in a slot that has a default. Slots without one are not touched.
void set_gfxio_defaults() {
  namespace d = gfxio_default;
  // Cleared so that a slot the next back end doesn't fill reads as null and does not call into the
  // one before.
  gfx_getversion = nullptr;
  gfx_Initialize = nullptr;
  gfx_init = nullptr;
  gfx_setdebugfunc = nullptr;
  gfx_printchar = nullptr;

  // From here on the values repeat the initialisers above. A default changed in one place must be
  // changed in the other, or the table would behave differently after its first refill.
  gfx_get_screen_size = d::get_screen_size;
  gfx_set_window_size = nullptr;
  gfx_supports_variable_resolution = d::supports_variable_resolution;
  gfx_get_resize = d::get_resize;
  gfx_set_resizable = d::set_resizable;
  gfx_recenter_window_hint = d::recenter_window_hint;
  gfx_get_safe_zone_margin = d::get_safe_zone_margin;
  gfx_set_safe_zone_margin = d::set_safe_zone_margin;
  gfx_supports_safe_zone_margin = d::supports_safe_zone_margin;
  gfx_slot_directx_flag = d::slot_directx_flag;

  gfx_get_settings = d::get_settings;
  gfx_set_settings = d::set_settings;

  // One do-nothing function serves both slots because their signatures are the same.
  io_pollkeyevents = d::no_events;
  io_waitprocessing = d::no_events;
  io_keybits = d::keybits;
  io_updatekeys = d::updatekeys;
  io_enable_textinput = d::enable_textinput;
  io_textinput = nullptr;
  io_get_clipboard_text = d::get_clipboard_text;
  io_set_clipboard_text = d::set_clipboard_text;
  io_show_virtual_keyboard = d::no_virtual_controls;
  io_hide_virtual_keyboard = d::no_virtual_controls;
  io_show_virtual_gamepad = d::no_virtual_controls;
  io_hide_virtual_gamepad = d::no_virtual_controls;
  io_remap_android_gamepad = d::remap_android_gamepad;
  io_remap_touchscreen_button = d::remap_touchscreen_button;
  // Restored together with io_getmouse, which it calls. Only the pointers are reset: pending keys
  // and clicks and the remembered buttons keep their values.
  io_mousebits = d::mousebits;
  io_getmouse = d::getmouse;
  io_get_joystick_state = nullptr;
  io_readjoysane = nullptr;

  // The Surface slots are restored as a group, so that creating, copying, counting and destroying
  // again all use the software versions.
  gfx_surfaceCreate = surfaceCreate_SW;
  gfx_surfaceCreateView = surfaceCreateView_SW;
  gfx_surfaceCreatePixelsView = surfaceCreatePixelsView;
  gfx_surfaceCreateFrameView = surfaceCreateFrameView_SW;
  gfx_surfaceDestroy = surfaceDestroy_SW;
  gfx_surfaceReference = d::surface_reference;
  gfx_surfaceCopy = surfaceCopy_SW;
  gfx_surfaceFill = d::surface_fill;
  gfx_surfaceFillAlpha = d::surface_fill_alpha;
  gfx_paletteDestroy = d::palette_destroy;

  // Each of these passes its arguments unchanged to the software rasteriser.
  gfx_renderQuadColor = d::quad_color;
  gfx_renderQuadTexture = d::quad_texture;
  gfx_renderQuadTextureColor = d::quad_texture_color;
  gfx_renderTriangleColor = d::triangle_color;
  gfx_renderTriangleTexture = d::triangle_texture;
  gfx_renderTriangleTextureColor = d::triangle_texture_color;
}

// ---- GFX_ENTER ----------------------------------------------------------------------------

bool gfx_enter() {
  // An entry while the flag is set is logged as a bug and refused, since locking a std::mutex
  // twice on one thread is undefined. A caller that gets false does not hold the mutex and must
  // not call gfx_leave.
  if (gfx_entered) {
    debug_at_level(errBug, "GFX_ENTER reentered!");
    return false;
  }
  gfx_entered = true;
  gfxmutex.lock();
  gfx_entered = true;
  return true;
}

void gfx_leave() {
  // Call once for each gfx_enter that returned true, and on the same thread, because a std::mutex
  // may be unlocked only by the thread that locked it.
  gfxmutex.unlock();
  gfx_entered = false;
}
