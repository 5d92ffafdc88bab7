// A small framebuffer window library over SDL 1.2: one window or full-screen
// mode with a directly writable framebuffer (8-bit with a 256-entry palette,
// or 32-bit in RGBcolor's layout), an event queue of key and focus events in
// PC set-1 scancodes, a key buffer, and polled keyboard, mouse and joystick
// state. The framebuffer back end is written against it; nothing here knows
// the back-end table.
//
// The library owns SDL's video and joystick subsystems from its first call
// until fbwin_close; it is only used while the framebuffer back end is the
// current one, so it never holds SDL's video while the SDL back end does.
// Callers serialise every call (the back end does so with gfxmutex).
//
// Under SDL's dummy video driver the framebuffer is plain memory that tests
// read back, and the test hooks at the end give it modes and events; the
// tests' own overrides of keys, pointer and joysticks reach the library's
// state through fbwin_state.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"

// ---- Screen ----------------------------------------------------------------------------

struct FbwinScreenInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;            // bits per pixel
  int32_t bytes_per_pixel = 0;
  int32_t pitch = 0;            // bytes per framebuffer line; 0 without a screen
  int32_t refresh_rate = 0;     // 0: not known (SDL 1.2 does not tell)
  std::string driver;           // SDL's video driver name
};

// Starts SDL video if needed. Before any mode is set (or after fbwin_close)
// it describes the desktop; afterwards the screen that is open. False when
// SDL video cannot start.
bool fbwin_screen_info(FbwinScreenInfo& info);

constexpr int32_t kFbwinFullscreen = 1;   // flags of fbwin_set_resolution
constexpr int32_t kFbwinNoSwitch = 2;     // the library never changes the mode itself

// Opens (or re-opens) the screen: width x height at depth 8 or 32, one page.
// False, with the reason in *error when given, when it cannot be opened.
bool fbwin_set_resolution(int32_t width, int32_t height, int32_t depth, int32_t pages,
                          int32_t flags, std::string* error = nullptr);
// The window goes away, and with it what the library started in SDL (video,
// joysticks); the title and palette are kept for the next screen.
void fbwin_close();
// Whether a screen is open.
bool fbwin_screen_open();

// With one page these only check their arguments.
void fbwin_set_pages(int32_t work, int32_t visible);
void fbwin_copy_page(int32_t from, int32_t to);

// The full-screen modes of a depth in ascending order of width x 65536 +
// height, each once, followed by 0. Where SDL can take any size (its dummy
// driver) the list is empty.
std::vector<int32_t> fbwin_fullscreen_modes(int32_t depth);

// Lock before writing to the framebuffer; unlock shows what was written (the
// whole screen). fbwin_framebuffer is null when no screen is open.
bool fbwin_lock();
uint8_t* fbwin_framebuffer();
void fbwin_unlock();

// Palette entries of 8-bit screens (0..255 each); they reach the screen with
// the next unlock or event pass, all together.
void fbwin_set_palette_entry(int32_t index, int32_t red, int32_t green, int32_t blue);

void fbwin_set_title(const std::string& title);

// Screen control: the native window handle (null without a window), and the
// desktop size.
void* fbwin_window_handle();
XYPair fbwin_desktop_size();

// The pointer: position in window pixels, visibility, confinement to the
// window; kFbwinKeep leaves one unchanged.
constexpr int32_t kFbwinKeep = INT32_MIN;
void fbwin_set_mouse(int32_t x, int32_t y, int32_t visible, int32_t confined);

// ---- Events and keys --------------------------------------------------------------------

constexpr int32_t kFbwinKeyPress = 1;
constexpr int32_t kFbwinKeyRelease = 2;
constexpr int32_t kFbwinKeyRepeat = 3;
constexpr int32_t kFbwinGotFocus = 11;
constexpr int32_t kFbwinLostFocus = 12;

struct FbwinEvent {
  int32_t type = 0;
  int32_t scancode = 0;   // PC set-1; the keypad arrives under the navigation codes
  int32_t ascii = 0;      // the typed character (0..255), or 0
};
// Takes the next event; false when the queue is empty. The queue keeps the
// newest 256 events when nobody reads it.
bool fbwin_poll_event(FbwinEvent& event);

// The key buffer: 0 when empty; 256 is the request to close the window.
constexpr int32_t kFbwinCloseRequest = 256;
int32_t fbwin_inkey();

// Whether the key with this set-1 scancode is down now. The navigation keys
// and the keypad keys that share their codes are not told apart, nor the left
// and right Alt and Ctrl, nor the two slashes and Enter keys.
bool fbwin_key_down(int32_t scancode);

// Keys read apart from the scancodes, and the lock states.
enum class FbwinKey { NumPad5, PrintScreen, Pause, ScrollLock, NumLock };
struct FbwinKeyState {
  bool down = false;
  bool toggled = false;   // the lock is on (lock keys only)
};
FbwinKeyState fbwin_key_state(FbwinKey key);

// ---- Mouse and joysticks ------------------------------------------------------------------

struct FbwinMouse {
  int32_t x = 0, y = 0;   // window pixels
  int32_t wheel = 0;      // notches, up positive
  int32_t buttons = 0;    // bit 0 left, bit 1 right, bit 2 middle
};
// False when the pointer is not over the window (or there is no window).
bool fbwin_get_mouse(FbwinMouse& mouse);

constexpr float kFbwinAxisAbsent = -1000.0f;
struct FbwinJoystick {
  int32_t buttons = 0;
  // -1.0 .. 1.0; kFbwinAxisAbsent for an axis the joystick does not have.
  // Axes 6 and 7 are the first hat (left/up negative).
  float axes[8] = {kFbwinAxisAbsent, kFbwinAxisAbsent, kFbwinAxisAbsent, kFbwinAxisAbsent,
                   kFbwinAxisAbsent, kFbwinAxisAbsent, kFbwinAxisAbsent, kFbwinAxisAbsent};
};
// Joystick 0..15; false when it is not there.
bool fbwin_read_joystick(int32_t n, FbwinJoystick& joystick);
