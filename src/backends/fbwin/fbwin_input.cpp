// The window library's input: SDL's events become the library's event queue
// (press, release, repeat, focus) in PC set-1 scancodes, the close request
// goes into the key buffer, the wheel is counted; the key-down test, the
// lock states, the pointer and the joysticks are read from SDL when asked.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <vector>

#include "backends/fbwin/fbwin.h"
#include "backends/fbwin/fbwin_internal.h"
#include "backends/fbwin/fbwin_state.h"

namespace fbwin_input_state {

// A true entry reports its key as down even without a screen; a false one leaves the answer to
// SDL.
std::array<bool, 128> test_down{};
// Indexed by the value of FbwinKey, so the size must match its five enumerators. A filled entry
// replaces the reading from SDL entirely.
std::array<std::optional<FbwinKeyState>, 5> test_key_states;
// With this set and test_mouse empty, the pointer counts as being away from the window. The
// joystick pair below works the same way, slot by slot.
bool mouse_overridden = false;
std::optional<FbwinMouse> test_mouse;
std::array<bool, kMaxJoysticks> joystick_overridden{};
std::array<std::optional<FbwinJoystick>, kMaxJoysticks> test_joysticks;

}  // namespace fbwin_input_state

using namespace fbwin_input_state;

namespace {

constexpr size_t kQueueRoom = 256;
constexpr size_t kKeyBufferRoom = 16;
constexpr int kSymCount = SDLK_LAST;

// Where an SDL key lands: its set-1 scancode, and whether it is a keypad key
// that shares the code of a navigation key.
struct KeyPlace {
  int16_t scancode = 0;
  bool keypad = false;
};

// Indexed by SDL key symbol. An entry left at scancode 0 is a key without a set-1 code here.
std::array<KeyPlace, kSymCount> places{};
// The reverse of places, which fbwin_key_down needs because several SDL keys can share one code:
// 29 lists both Ctrl keys.
std::array<std::vector<int>, 128> syms_of;   // SDL keys of each scancode

// Nothing is range-checked: sym must be below kSymCount and scancode below 128.
void place(int sym, int scancode, bool keypad = false) {
  places[static_cast<size_t>(sym)] = KeyPlace{static_cast<int16_t>(scancode), keypad};
  syms_of[static_cast<size_t>(scancode)].push_back(sym);
}

void fill_places() {
  place(SDLK_ESCAPE, 1);
  for (int i = 1; i <= 9; ++i) place(SDLK_0 + i, 1 + i);
  place(SDLK_0, 11);
  place(SDLK_MINUS, 12);
  place(SDLK_EQUALS, 13);
  place(SDLK_BACKSPACE, 14);
  place(SDLK_TAB, 15);
  // Set-1 codes follow the rows of the keyboard, so the alphabet needs a table: a is 30, b is 48,
  // z is 44.
  static const int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) place(SDLK_a + i, letters[i]);
  place(SDLK_LEFTBRACKET, 26);
  place(SDLK_RIGHTBRACKET, 27);
  place(SDLK_RETURN, 28);
  place(SDLK_KP_ENTER, 28);
  place(SDLK_LCTRL, 29);
  place(SDLK_RCTRL, 29);
  place(SDLK_SEMICOLON, 39);
  place(SDLK_QUOTE, 40);
  place(SDLK_BACKQUOTE, 41);
  place(SDLK_LSHIFT, 42);
  place(SDLK_BACKSLASH, 43);
  place(SDLK_COMMA, 51);
  place(SDLK_PERIOD, 52);
  place(SDLK_SLASH, 53);
  place(SDLK_KP_DIVIDE, 53);
  place(SDLK_RSHIFT, 54);
  place(SDLK_KP_MULTIPLY, 55);
  place(SDLK_LALT, 56);
  place(SDLK_RALT, 56);
  place(SDLK_MODE, 56);
  place(SDLK_SPACE, 57);
  place(SDLK_CAPSLOCK, 58);
  // F1 to F10 run from 59 to 68; F11 and F12 lie apart at 87 and 88.
  for (int i = 0; i < 10; ++i) place(SDLK_F1 + i, 59 + i);
  place(SDLK_NUMLOCK, 69);
  place(SDLK_SCROLLOCK, 70);
  place(SDLK_HOME, 71);
  place(SDLK_UP, 72);
  place(SDLK_PAGEUP, 73);
  place(SDLK_KP_MINUS, 74);
  place(SDLK_LEFT, 75);
  place(SDLK_RIGHT, 77);
  place(SDLK_KP_PLUS, 78);
  place(SDLK_END, 79);
  place(SDLK_DOWN, 80);
  place(SDLK_PAGEDOWN, 81);
  place(SDLK_INSERT, 82);
  place(SDLK_DELETE, 83);
  // The keypad's digits and point under the navigation keys' codes.
  place(SDLK_KP7, 71, true);
  place(SDLK_KP8, 72, true);
  place(SDLK_KP9, 73, true);
  place(SDLK_KP4, 75, true);
  place(SDLK_KP5, 76, true);
  place(SDLK_KP6, 77, true);
  place(SDLK_KP1, 79, true);
  place(SDLK_KP2, 80, true);
  place(SDLK_KP3, 81, true);
  place(SDLK_KP0, 82, true);
  place(SDLK_KP_PERIOD, 83, true);
  place(SDLK_SYSREQ, 84);
  place(SDLK_LESS, 86);
  place(SDLK_F11, 87);
  place(SDLK_F12, 88);
  place(SDLK_LSUPER, 91);
  place(SDLK_LMETA, 91);
  place(SDLK_RSUPER, 92);
  place(SDLK_RMETA, 92);
  place(SDLK_MENU, 93);
}

// Fills both tables during static initialisation. It must stay below their definitions, since
// initialisers in one source file run in order of definition.
const bool places_filled = (fill_places(), true);

std::deque<FbwinEvent> queue;
std::deque<int32_t> key_buffer;
// Per scancode + 128 for the keypad: down by the events (for repeats), and
// the character of the press, which its release carries too.
std::array<bool, 256> event_down{};
std::array<int32_t, 256> press_ascii{};
// SDL 1.2 has no modifier flag for Scroll Lock, so the state is tracked by counting presses from
// an assumed off.
bool scroll_lock_on = false;
// A running total that reading does not clear; only fbwin_reset_input sets it back to zero.
int32_t wheel_notches = 0;
std::chrono::steady_clock::time_point last_pump{};

// Opened at the first read of each number and kept open; null means not open.
std::array<SDL_Joystick*, kMaxJoysticks> joysticks{};

}  // namespace

namespace fbwin_input_state {

void push_event(const FbwinEvent& ev) {
  if (queue.size() >= kQueueRoom) queue.pop_front();
  queue.push_back(ev);
}

void push_key(int32_t code) {
  if (key_buffer.size() >= kKeyBufferRoom) key_buffer.pop_front();
  key_buffer.push_back(code);
}

}  // namespace fbwin_input_state

namespace {

// Only meaningful for symbols placed with the keypad flag. It relies on SDL numbering KP0 to KP9
// consecutively, so SDLK_KP7 gives '7'.
int32_t keypad_char(int sym) { return sym == SDLK_KP_PERIOD ? '.' : '0' + (sym - SDLK_KP0); }

void on_key(const SDL_KeyboardEvent& key, bool down) {
  (void)places_filled;
  const int sym = key.keysym.sym;
  const KeyPlace at = (sym >= 0 && sym < kSymCount) ? places[static_cast<size_t>(sym)] : KeyPlace{};
  // Keypad keys get slots of their own, so that Home (slot 71) and keypad 7 (71 + 128 = 199) can
  // be held together without one passing for a repeat of the other.
  const size_t slot = static_cast<size_t>(at.scancode + (at.keypad ? 128 : 0));
  FbwinEvent ev;
  ev.scancode = at.scancode;
  if (down) {
    // SDL signals a repeat as another key-down without a key-up between. Scancode 0 is excluded
    // because all unmapped keys share that slot, and a second one would look like a repeat.
    const bool repeat = at.scancode != 0 && event_down[slot];
    event_down[slot] = true;
    // Only the first press flips the lock; otherwise holding the key would toggle it with each
    // repeat.
    if (!repeat && at.scancode == 70) scroll_lock_on = !scroll_lock_on;
    ev.type = repeat ? kFbwinKeyRepeat : kFbwinKeyPress;
    // Latin-1 only. The keypad gives its character while Num Lock is on.
    ev.ascii = key.keysym.unicode < 256 ? key.keysym.unicode : 0;
    if (at.keypad) ev.ascii = (key.keysym.mod & KMOD_NUM) ? keypad_char(sym) : 0;
    // Stored after the keypad rule has replaced the character, so the release reports what the
    // press did even if Num Lock changed in between.
    press_ascii[slot] = ev.ascii;
  } else {
    event_down[slot] = false;
    ev.type = kFbwinKeyRelease;
    // SDL 1.2 fills in the character only for presses, so the release takes the remembered one.
    ev.ascii = press_ascii[slot];
    press_ascii[slot] = 0;
  }
  push_event(ev);
}

}  // namespace

void fbwin_pump() {
  last_pump = std::chrono::steady_clock::now();
  if (!fbwin_sdl_screen()) return;
  fbwin_flush_palette();
  SDL_PumpEvents();
  SDL_Event ev;
  // Takes events straight off SDL's queue without pumping again, unlike SDL_PollEvent. Zero
  // (empty) or a negative result (error) ends the loop.
  while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    switch (ev.type) {
      case SDL_KEYDOWN: on_key(ev.key, true); break;
      case SDL_KEYUP: on_key(ev.key, false); break;
      // The state field is a bit mask; changes of mouse focus or iconification alone produce no
      // event.
      case SDL_ACTIVEEVENT:
        // SDL releases the held keys itself when the focus goes.
        if (ev.active.state & SDL_APPINPUTFOCUS)
          push_event(FbwinEvent{ev.active.gain ? kFbwinGotFocus : kFbwinLostFocus, 0, 0});
        break;
      // SDL 1.2 reports a wheel notch as a button press and release, so only the press is counted.
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_WHEELUP) ++wheel_notches;
        if (ev.button.button == SDL_BUTTON_WHEELDOWN) --wheel_notches;
        break;
      // Typed keys go to the event queue alone; the close request is all that this pass puts in
      // the key buffer.
      case SDL_QUIT: push_key(kFbwinCloseRequest); break;
      default: break;
    }
  }
}

bool fbwin_poll_event(FbwinEvent& event) {
  fbwin_pump();
  if (queue.empty()) return false;
  event = queue.front();
  queue.pop_front();
  return true;
}

int32_t fbwin_inkey() {
  fbwin_pump();
  if (key_buffer.empty()) return 0;
  int32_t code = key_buffer.front();
  key_buffer.pop_front();
  return code;
}

bool fbwin_key_down(int32_t scancode) {
  if (scancode <= 0 || scancode >= 128) return false;
  if (test_down[static_cast<size_t>(scancode)]) return true;
  if (!fbwin_sdl_screen()) return false;
  // One pump serves the many tests of a keyboard read.
  if (std::chrono::steady_clock::now() - last_pump > std::chrono::milliseconds(1)) fbwin_pump();
  const Uint8* state = SDL_GetKeyState(nullptr);
  for (int sym : syms_of[static_cast<size_t>(scancode)])
    if (state[sym]) return true;
  return false;
}

// Does not pump, so the answer is as fresh as the last event pass.
FbwinKeyState fbwin_key_state(FbwinKey key) {
  const size_t which = static_cast<size_t>(key);
  if (which < test_key_states.size() && test_key_states[which]) return *test_key_states[which];
  FbwinKeyState out;
  if (!fbwin_sdl_screen()) return out;
  const Uint8* state = SDL_GetKeyState(nullptr);
  switch (key) {
    case FbwinKey::NumPad5: out.down = state[SDLK_KP5]; break;
    case FbwinKey::PrintScreen: out.down = state[SDLK_PRINT]; break;
    case FbwinKey::Pause: out.down = state[SDLK_PAUSE] || state[SDLK_BREAK]; break;
    case FbwinKey::ScrollLock:
      out.down = state[SDLK_SCROLLOCK];
      out.toggled = scroll_lock_on;
      break;
    case FbwinKey::NumLock:
      out.down = state[SDLK_NUMLOCK];
      out.toggled = (SDL_GetModState() & KMOD_NUM) != 0;
      break;
  }
  return out;
}

bool fbwin_get_mouse(FbwinMouse& mouse) {
  if (mouse_overridden) {
    if (!test_mouse) return false;
    mouse = *test_mouse;
    return true;
  }
  if (!fbwin_sdl_screen()) return false;
  fbwin_pump();
  // Asked after the pump, which is what brings SDL's focus state up to date.
  if (!(SDL_GetAppState() & SDL_APPMOUSEFOCUS)) return false;
  int x = 0, y = 0;
  const Uint8 held = SDL_GetMouseState(&x, &y);
  mouse.x = x;
  mouse.y = y;
  mouse.wheel = wheel_notches;
  // SDL orders its mask left, middle, right, so the bits are rearranged: a held right button is 4
  // in SDL's mask and 2 here.
  mouse.buttons = (held & SDL_BUTTON(SDL_BUTTON_LEFT) ? 1 : 0) |
                  (held & SDL_BUTTON(SDL_BUTTON_RIGHT) ? 2 : 0) |
                  (held & SDL_BUTTON(SDL_BUTTON_MIDDLE) ? 4 : 0);
  return true;
}

bool fbwin_read_joystick(int32_t n, FbwinJoystick& joy) {
  if (n < 0 || n >= kMaxJoysticks) return false;
  const size_t i = static_cast<size_t>(n);
  joy = FbwinJoystick{};
  if (joystick_overridden[i]) {
    if (!test_joysticks[i]) return false;
    joy = *test_joysticks[i];
    return true;
  }
  // A handle is closed only while the joystick subsystem still runs; after its shutdown the
  // pointer is merely dropped.
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) || n >= SDL_NumJoysticks()) {
    if (joysticks[i] && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(joysticks[i]);
    joysticks[i] = nullptr;
    return false;
  }
  if (!joysticks[i]) joysticks[i] = SDL_JoystickOpen(n);
  SDL_Joystick* sj = joysticks[i];
  if (!sj) return false;
  SDL_JoystickUpdate();
  // The button mask has 32 bits, and a shift by 32 or more would be undefined.
  const int buttons = std::min(SDL_JoystickNumButtons(sj), 32);
  for (int b = 0; b < buttons; ++b)
    if (SDL_JoystickGetButton(sj, b)) joy.buttons |= int32_t(1u << b);
  const int axes = std::min(SDL_JoystickNumAxes(sj), 6);
  // SDL's range is -32768 to 32767, so the lowest value divides to just under -1 and needs the
  // clamp.
  for (int a = 0; a < axes; ++a)
    joy.axes[a] = std::clamp(SDL_JoystickGetAxis(sj, a) / 32767.0f, -1.0f, 1.0f);
  // Without a hat, axes 6 and 7 keep kFbwinAxisAbsent, which differs from a centred hat's 0.
  if (SDL_JoystickNumHats(sj) > 0) {
    const Uint8 hat = SDL_JoystickGetHat(sj, 0);
    joy.axes[6] = (hat & SDL_HAT_LEFT) ? -1.0f : (hat & SDL_HAT_RIGHT) ? 1.0f : 0.0f;
    joy.axes[7] = (hat & SDL_HAT_UP) ? -1.0f : (hat & SDL_HAT_DOWN) ? 1.0f : 0.0f;
  }
  return true;
}

void fbwin_close_joysticks() {
  for (SDL_Joystick*& sj : joysticks) {
    if (sj && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(sj);
    sj = nullptr;
  }
}

// Clearing the down flags keeps a key held at closing from arriving as a repeat on the next
// screen. The Scroll Lock state and the test overrides are kept.
void fbwin_reset_input() {
  queue.clear();
  key_buffer.clear();
  event_down.fill(false);
  press_ascii.fill(0);
  wheel_notches = 0;
}
