// The SDL back end's keyboard: SDL key codes to scancodes, the key words that
// key events build up between two reads, the typed text, and the clipboard.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/display_startup.h"
#include "backends/events.h"
#include "backends/sdl/gfx_sdl_input.h"
#include "backends/sdl/gfx_sdl_input_state.h"
#include "backends/sdl/gfx_sdl_internal.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/os.h"

// Last: on X11 it brings Xlib and its macros.
#include <SDL_syswm.h>

// Bit 0 down, bit 1 went down from nothing, bit 2 went up; bits 1 and 2 last
// until the next read.
int32_t sdl_keystate[128] = {};

namespace sdl_keys_state {

std::u16string sdl_inputtext;
bool scroll_lock_on = false;
// Whether the Scroll Lock key itself is down: its word's bit 0 shows the
// lock, so it cannot tell a fresh press from a repeat.
bool scroll_lock_down = false;

}  // namespace sdl_keys_state

using namespace sdl_keys_state;

namespace {

constexpr int kKeymapSize = 323;
constexpr size_t kTextRoom = 127;

int32_t sdl_keymap[kKeymapSize] = {};

void map(int sym, int scancode) { sdl_keymap[sym] = scancode; }

void fill_keymap() {
  map(SDLK_BACKSPACE, 14);
  map(SDLK_TAB, 15);
  map(SDLK_RETURN, 28);
  map(SDLK_PAUSE, 118);
  map(SDLK_ESCAPE, 1);
  map(SDLK_SPACE, 57);
  for (int i = 1; i <= 9; ++i) map(SDLK_0 + i, 1 + i);
  map(SDLK_0, 11);
  map(SDLK_EXCLAIM, 2);
  map(SDLK_AT, 3);
  map(SDLK_HASH, 4);
  map(SDLK_DOLLAR, 5);
  map(SDLK_CARET, 7);
  map(SDLK_AMPERSAND, 8);
  map(SDLK_ASTERISK, 9);
  map(SDLK_LEFTPAREN, 10);
  map(SDLK_RIGHTPAREN, 11);
  map(SDLK_MINUS, 12);
  map(SDLK_UNDERSCORE, 12);
  map(SDLK_EQUALS, 13);
  map(SDLK_PLUS, 13);
  map(SDLK_KP_EQUALS, 13);
  map(SDLK_LEFTBRACKET, 26);
  map(SDLK_RIGHTBRACKET, 27);
  map(SDLK_BACKSLASH, 43);
  map(SDLK_SEMICOLON, 39);
  map(SDLK_COLON, 39);
  map(SDLK_QUOTE, 40);
  map(SDLK_QUOTEDBL, 40);
  map(SDLK_BACKQUOTE, 41);
  map(SDLK_COMMA, 51);
  map(SDLK_LESS, 51);
  map(SDLK_PERIOD, 52);
  map(SDLK_GREATER, 52);
  map(SDLK_SLASH, 53);
  map(SDLK_QUESTION, 53);
  static const int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) map(SDLK_a + i, letters[i]);
  map(SDLK_DELETE, 83);
  static const int keypad[10] = {115, 112, 113, 114, 108, 109, 110, 104, 105, 106};
  for (int i = 0; i < 10; ++i) map(SDLK_KP0 + i, keypad[i]);
  map(SDLK_KP_PERIOD, 116);
  map(SDLK_KP_DIVIDE, 102);
  map(SDLK_KP_MULTIPLY, 55);
  map(SDLK_KP_MINUS, 74);
  map(SDLK_KP_PLUS, 78);
  map(SDLK_KP_ENTER, 103);
  map(SDLK_UP, 72);
  map(SDLK_DOWN, 80);
  map(SDLK_RIGHT, 77);
  map(SDLK_LEFT, 75);
  map(SDLK_INSERT, 82);
  map(SDLK_HOME, 71);
  map(SDLK_END, 79);
  map(SDLK_PAGEUP, 73);
  map(SDLK_PAGEDOWN, 81);
  for (int i = 0; i < 10; ++i) map(SDLK_F1 + i, 59 + i);
  map(SDLK_F11, 87);
  map(SDLK_F12, 88);
  map(SDLK_F13, 94);
  map(SDLK_F14, 95);
  map(SDLK_F15, 96);
  map(SDLK_NUMLOCK, 69);
  map(SDLK_CAPSLOCK, 58);
  map(SDLK_SCROLLOCK, 70);
  map(SDLK_RSHIFT, 54);
  map(SDLK_LSHIFT, 42);
  map(SDLK_RCTRL, 101);
  map(SDLK_LCTRL, 100);
  map(SDLK_RALT, 99);
  map(SDLK_LALT, 98);
  map(SDLK_MODE, 99);
  map(SDLK_RMETA, 92);
  map(SDLK_LMETA, 91);
  map(SDLK_LSUPER, 91);
  map(SDLK_RSUPER, 92);
  map(SDLK_PRINT, 117);
  map(SDLK_SYSREQ, 117);
  map(SDLK_BREAK, 118);
  map(SDLK_MENU, 93);
}

// Filled once at program start.
const bool keymap_filled = (fill_keymap(), true);

std::string key_fields(int32_t sym, int32_t scancode, int32_t unicode, int32_t prev) {
  return std::to_string(sym) + " -> scan=" + std::to_string(scancode) + " (" +
         scancodename(scancode, false) + ") char=" + std::to_string(unicode) +
         " prev_keystate=" + std::to_string(prev);
}

// The window handle SDL gives; false when SDL cannot give the window.
bool have_wm_info() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);   // the linked release, 1.2.15 here
  return SDL_GetWMInfo(&info) == 1;
}

char* copy_to_malloc(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

int32_t sdl_scancode_of(int32_t sym) {
  (void)keymap_filled;
  return (sym >= 0 && sym < kKeymapSize) ? sdl_keymap[sym] : 0;
}

void gfx_sdl_key_down(int32_t sym, int32_t mod, int32_t unicode) {
  int32_t scancode = sdl_scancode_of(sym);
  if (mod & (KMOD_LALT | KMOD_RALT)) {
    // One toggle per press: SDL's repeats of a held Return arrive while its
    // word still reads down. The press itself goes on to the game like any
    // other; the keyboard update keeps Alt+Enter from reading as Enter, and
    // it is this Enter that tells the update the held-back Alt press was a
    // modifier, not Menu or Cancel.
    if (sym == SDLK_RETURN && !(sdl_keystate[scancode] & 1)) {
      if (gfx_setwindowed) gfx_setwindowed(gfx_sdl.windowed ? 0 : -1);
      post_event(1, gfx_sdl.windowed ? 0 : -1, 0);
    }
    if (sym == SDLK_F4) PostTerminateSignal();
  }
  if (sdl_inputtext.size() > kTextRoom - 1) sdl_inputtext.resize(kTextRoom - 1);
  if (unicode) sdl_inputtext += static_cast<char16_t>(unicode);
  int32_t prev = scancode ? sdl_keystate[scancode] : 0;
  if (debugging_io) debugline("SDL_KEYDOWN " + key_fields(sym, scancode, unicode, prev));
  if (!scancode) return;
  bool fresh = prev == 0;
  if (scancode == 70) {
    fresh = !scroll_lock_down;
    scroll_lock_down = true;
    if (fresh) scroll_lock_on = !scroll_lock_on;
  }
  sdl_keystate[scancode] = fresh ? (prev | 3) : (prev | 1);
}

void gfx_sdl_key_up(int32_t sym) {
  int32_t scancode = sdl_scancode_of(sym);
  int32_t prev = scancode ? sdl_keystate[scancode] : 0;
  if (debugging_io) debugline("SDL_KEYUP " + key_fields(sym, scancode, 0, prev));
  if (scancode == 70) scroll_lock_down = false;
  if (scancode) sdl_keystate[scancode] = (prev & 2) | 4;
}

void io_sdl_keybits(int32_t keys[128]) {
  // The lock keys read as held while their lock is on.
  SDLMod mods = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetModState() : KMOD_NONE;
  auto set_lock = [](int scancode, bool on) {
    sdl_keystate[scancode] = (sdl_keystate[scancode] & ~1) | (on ? 1 : 0);
  };
  set_lock(69, mods & KMOD_NUM);
  set_lock(58, mods & KMOD_CAPS);
  set_lock(70, scroll_lock_on);

  std::string text;
  for (int i = 0; i < 128; ++i) {
    keys[i] = sdl_keystate[i] & 3;
    sdl_keystate[i] &= 1;
    if (debugging_io && keys[i])
      text += "  key[" + std::to_string(i) + "](" + scancodename(i, false) + ")=" +
              std::to_string(keys[i]);
  }
  if (!text.empty()) debugline("io_sdl_keybits returning:" + text);
  keys[97] = keys[42] | keys[54];
  keys[56] = keys[98] | keys[99];
  keys[29] = keys[100] | keys[101];
}

void io_sdl_enable_textinput(int32_t enable) {
  int prev = SDL_EnableUNICODE(enable ? 1 : 0);
  if (debugging_io)
    debugline("SDL_EnableUNICODE(" + std::to_string(enable) + ") = " + std::to_string(prev) +
              " (prev state)");
}

void io_sdl_textinput(char16_t* buffer, int32_t buffer_bytes) {
  int32_t n = buffer_bytes / 2 - 1;
  if (n < 0) return;
  size_t take = std::min(static_cast<size_t>(n), sdl_inputtext.size());
  std::memcpy(buffer, sdl_inputtext.data(), take * sizeof(char16_t));
  buffer[take] = 0;
  std::u16string delivered = sdl_inputtext.substr(0, take);
  sdl_inputtext.erase(0, take);
  if (debugging_io && !delivered.empty()) {
    std::string narrow;
    for (char16_t ch : delivered) narrow += static_cast<char>(ch);
    debugline("io_sdl_textinput: " + narrow);
  }
}

char* io_sdl_get_clipboard_text() {
  if (!have_wm_info()) return nullptr;
  return copy_to_malloc(WinGetClipboardText(nullptr));
}

void io_sdl_set_clipboard_text(const char* text) {
  if (!have_wm_info()) return;
  WinSetClipboardText(nullptr, text ? text : "");
}

