// The framebuffer back end's input half: the pass over the window library's
// event queue (typed text, the navigation keys told from the keypad, focus,
// the close request, Alt+F4 and Alt+Enter), the key words the polling thread
// gathers, the pointer in game pixels, the joysticks and the clipboard.
// Keys and mouse are read by the generic io_keybits / io_mousebits through
// the polling thread.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "backends/display_startup.h"
#include "backends/events.h"
#include "backends/fb/gfx_fb_input_state.h"
#include "backends/fb/gfx_fb_internal.h"
#include "backends/fbwin/fbwin.h"
#include "backends/input_state.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/os.h"
#include "core/shared_misc.h"
#include "core/strutil.h"

// Gathers keyboard, text, mouse and joystick input from the window library and hands it over in
// the program's own key codes and game pixels. One event pass empties the library's queue into
// shared state: key words for the navigation block, typed text, focus and the pending full-screen
// toggle. The polling functions run that pass, and the text and key readers take their data from
// what it left. The text has its own lock because it may be filled and taken on different threads,
// while fb_pollkeyevents runs the pass under the graphics guard.
int32_t fullscreen_toggle_pending = 0;

namespace gfx_fb_input_state {

// Holds 8 while a key is down and 0 after its release, indexed by key code. Just the navigation
// keys and their keypad twins are entered.
int32_t fb_eventkeys[128] = {};
// Appended by whichever thread runs the event pass, taken by io_textinput on
// the main thread without the guard: it has a lock of its own.
std::string fb_inputtext;
std::mutex inputtext_mutex;
int32_t enter_was_down = 0;
XYPair fb_mouse_pos{0, 0};
int32_t fb_mouse_wheel = 0;
int32_t fb_mouse_buttons = 0;
// -2 shows the pointer in a window and hides it in full screen, -1 shows it in both, and other
// values hide it.
int32_t mouse_visibility = -2;
int32_t fb_mouse_clipped = 0;
// Left, right, top and bottom limits in window pixels, both ends included.
int32_t clip_bounds[4] = {};
// 0 for a joystick not seen yet or lost, otherwise the number it got when it appeared.
int32_t fb_joy_seen[kJoysticks] = {};
int32_t joy_id_counter = 0;
JoystickInfo fb_joyinfo[kJoysticks];

}  // namespace gfx_fb_input_state

using namespace gfx_fb_input_state;

namespace {

constexpr size_t kTextKept = 128;

std::string num(int32_t v) { return std::to_string(v); }

// The navigation keys, whose codes the keypad shares.
bool is_navigation(int32_t sc) { return (sc >= 71 && sc <= 73) || (sc >= 75 && sc <= 77) || (sc >= 79 && sc <= 83); }

void io_fb_log_key_event(const FbwinEvent& ev, const char* prefix) {
  debugline(std::string(prefix) + " scan=" + num(ev.scancode) + " (" + scancodename(ev.scancode, false) +
            ") ascii=" + num(ev.ascii));
}

void append_text(int32_t ch) {
  // Keys that type nothing report 0, which must not reach the text as a null character.
  if (!ch) return;
  std::lock_guard<std::mutex> lock(inputtext_mutex);
  fb_inputtext += static_cast<char>(ch);
}

void io_fb_process_events() {
  FbwinEvent ev;
  while (fbwin_poll_event(ev)) {
    switch (ev.type) {
      case kFbwinKeyPress:
        if (debugging_io) io_fb_log_key_event(ev, "EVENT_KEY_PRESS");
        append_text(ev.ascii);
        // The character tells the twins apart, because both send the same scan code. Code 71
        // without a character stays 71, Home; with one it becomes 71 + 33 = 104, Numpad 7.
        if (is_navigation(ev.scancode)) fb_eventkeys[ev.ascii ? ev.scancode + 33 : ev.scancode] = 8;
        break;
      case kFbwinKeyRelease:
        if (debugging_io) io_fb_log_key_event(ev, "EVENT_KEY_RELEASE");
        if (is_navigation(ev.scancode)) fb_eventkeys[ev.ascii ? ev.scancode + 33 : ev.scancode] = 0;
        break;
      case kFbwinKeyRepeat:
        if (debugging_io) io_fb_log_key_event(ev, "EVENT_KEY_REPEAT");
        append_text(ev.ascii);
        // A repeat only adds text, since the key word still says down from the press.
        break;
      case kFbwinGotFocus:
        if (debugging_io) debugline("EVENT_WINDOW_GOT_FOCUS");
        fb_apply_cursor_rule();
        gfx_fb.fb_windowstate.focused = -1;
        break;
      case kFbwinLostFocus:
        if (debugging_io) debugline("EVENT_WINDOW_LOST_FOCUS");
        // The pointer is shown while another window has the focus, whatever the cursor rule says;
        // the rule is applied again when focus returns.
        fbwin_set_mouse(kFbwinKeep, kFbwinKeep, 1, kFbwinKeep);
        gfx_fb.fb_windowstate.focused = 0;
        break;
      default:
        if (debugging_io) debugline("EVENT " + num(ev.type) + " " + num(ev.scancode));
        break;
    }
  }
  {
    std::lock_guard<std::mutex> lock(inputtext_mutex);
    // Keeps the newest 128 characters when nobody collects the text: of 130 waiting, the first two
    // are dropped.
    if (fb_inputtext.size() > kTextKept) fb_inputtext.erase(0, fb_inputtext.size() - kTextKept);
  }
  while (int32_t key = fbwin_inkey())
    if (key == kFbwinCloseRequest || key == 27647) PostTerminateSignal();
  // Codes 56 and 62 are Alt and F4.
  if (fbwin_key_down(56) && fbwin_key_down(62)) PostTerminateSignal();
  // Acts on the pass in which Enter goes down, so holding Alt+Enter toggles once. If Enter was
  // already held when Alt is pressed, nothing happens.
  if (fbwin_key_down(56) && fbwin_key_down(28) && !enter_was_down) fullscreen_toggle_pending = -1;
  // Updated after the test above; updating it before would make the test fail every time.
  enter_was_down = fbwin_key_down(28) ? -1 : 0;
}

void fb_io_init() {}
void fb_io_nothing() {}

void fb_pollkeyevents() {
  // Some callers already hold the guard around this call (the player's wait
  // loop, the key waits): then the pass runs under theirs.
  if (gfx_entered) {
    if (!gfx_fb.noinput) io_fb_process_events();
    return;
  }
  GfxEnter guard;
  if (guard && !gfx_fb.noinput) io_fb_process_events();
}

void fb_updatekeys(int32_t keys[128]) {
  // Unlike fb_pollkeyevents, this runs the event pass without taking the guard itself.
  if (!gfx_fb.noinput) io_fb_process_events();
  auto set_bit3 = [&](int i, bool down) {
    // Bit 3, value 8, is only ever added here. A released key does not clear it, so the words must
    // arrive without old state in that bit.
    if (down) keys[i] |= 8;
  };
  for (int sc = 1; sc < 128; ++sc) {
    if (sc == 69 || sc == 70) {
      const FbwinKeyState lock = fbwin_key_state(sc == 69 ? FbwinKey::NumLock : FbwinKey::ScrollLock);
      // Num Lock and Scroll Lock report whether the lock is on, not whether the key is held, so
      // the bit is also cleared here when the lock is off.
      keys[sc] = (keys[sc] & ~8) | (lock.toggled ? 8 : 0);
    } else if (sc <= 68 || sc == 74 || sc == 78 || (sc >= 84 && sc <= 93)) {
      set_bit3(sc, fbwin_key_down(sc));
    } else if (is_navigation(sc) || (sc >= 104 && sc <= 116 && sc != 107 && sc != 109 && sc != 111)) {
      // These codes come from the event pass, because asking the library by scan code could not
      // tell Home from Numpad 7.
      set_bit3(sc, fb_eventkeys[sc] != 0);
    } else if (sc == 109) {
      set_bit3(sc, fbwin_key_state(FbwinKey::NumPad5).down);
    } else if (sc == 117) {
      set_bit3(sc, fbwin_key_state(FbwinKey::PrintScreen).down);
    } else if (sc == 118) {
      set_bit3(sc, fbwin_key_state(FbwinKey::Pause).down);
    }
  }
  // The codes the library cannot tell apart, from the words above.
  set_bit3(97, (keys[42] | keys[54]) & 8);
  set_bit3(98, keys[56] & 8);
  // One shared Alt word feeds both the left and the right code, so either key sets both; Ctrl
  // below works the same way. The source words must be complete, which is why this follows the
  // loop.
  set_bit3(99, keys[56] & 8);
  set_bit3(100, keys[29] & 8);
  set_bit3(101, keys[29] & 8);
  set_bit3(102, keys[53] & 8);
  set_bit3(103, keys[28] & 8);
}

void fb_textinput(char16_t* buffer, int32_t buffer_bytes) {
  // A buffer that cannot hold even the terminator gets nothing.
  if (!buffer || buffer_bytes < 2) return;
  // The size is in bytes, with two per character and one character kept for the terminator: 32
  // bytes take 15 characters.
  const size_t n = static_cast<size_t>(buffer_bytes / 2 - 1);
  std::lock_guard<std::mutex> lock(inputtext_mutex);
  const size_t take = std::min(n, fb_inputtext.size());
  // Going through unsigned char keeps codes above 127 from being sign-extended: byte 0xE9 becomes
  // 233 and not 0xFFE9.
  for (size_t i = 0; i < take; ++i) buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(fb_inputtext[i]));
  buffer[take] = 0;
  // Text that did not fit stays queued for the next call.
  fb_inputtext.erase(0, take);
}

void* guarded_window_handle() {
  void* handle = nullptr;
  GFX_ENTER(handle = fbwin_window_handle());
  return handle;
}

char* fb_get_clipboard_text() {
  const std::string text = WinGetClipboardText(guarded_window_handle());
  // The copy is allocated with malloc, so the receiver has to release it with free; it is null
  // when the allocation fails.
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

void fb_set_clipboard_text(const char* text) { WinSetClipboardText(guarded_window_handle(), text ? text : ""); }

void fb_getmouse(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons) {
  FbwinMouse m;
  if (!fbwin_get_mouse(m)) {
    // Without a reading from the library, the last known position, wheel and buttons are returned
    // below.
    gfx_fb.fb_windowstate.mouse_over = 0;
  } else {
    gfx_fb.fb_windowstate.mouse_over = -1;
    if (fb_mouse_clipped) {
      // std::clamp needs a lower bound that is not above the upper one; the inner std::max ensures
      // that even for a reversed rectangle.
      const int32_t cx = std::clamp(m.x, clip_bounds[0], std::max(clip_bounds[0], clip_bounds[1]));
      const int32_t cy = std::clamp(m.y, clip_bounds[2], std::max(clip_bounds[2], clip_bounds[3]));
      if (cx != m.x || cy != m.y) fbwin_set_mouse(cx, cy, kFbwinKeep, kFbwinKeep);
      m.x = cx;
      m.y = cy;
    }
    const int32_t z = gfx_fb.zoom > 0 ? gfx_fb.zoom : 1;
    // Removes the image offset, then divides by the zoom: window x 241 with offset 40 and zoom 2
    // gives game x 100. Points in the border around the image fall outside the page, so the values
    // returned below are clamped to it.
    fb_mouse_pos = XYPair{(m.x - gfx_fb.image_offset.x) / z, (m.y - gfx_fb.image_offset.y) / z};
    fb_mouse_wheel = m.wheel * 120;
    fb_mouse_buttons = m.buttons;
  }
  *x = std::clamp(fb_mouse_pos.x, 0, std::max(0, gfx_fb.framesize.x - 1));
  *y = std::clamp(fb_mouse_pos.y, 0, std::max(0, gfx_fb.framesize.y - 1));
  *wheel = fb_mouse_wheel;
  *buttons = fb_mouse_buttons;
}

void fb_setmouse(int32_t x, int32_t y) {
  // The inverse of the conversion in fb_getmouse: game x 100 at zoom 2 with offset 40 goes to
  // window x 240.
  fbwin_set_mouse(x * gfx_fb.zoom + gfx_fb.image_offset.x, y * gfx_fb.zoom + gfx_fb.image_offset.y, kFbwinKeep,
                  kFbwinKeep);
}

void fb_mouserect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  const int32_t z = gfx_fb.zoom;
  const XYPair off = gfx_fb.image_offset;
  clip_bounds[0] = xmin * z + off.x;
  // The right limit takes in the whole zoomed pixel: xmax 319 at zoom 2 without offset gives 638 +
  // 1 = 639.
  clip_bounds[1] = xmax * z + off.x + z - 1;
  clip_bounds[2] = ymin * z + off.y;
  clip_bounds[3] = ymax * z + off.y + z - 1;
  // A negative xmin releases the pointer; the bounds computed above are then ignored.
  fb_mouse_clipped = xmin >= 0 ? -1 : 0;
  fbwin_set_mouse(kFbwinKeep, kFbwinKeep, kFbwinKeep, fb_mouse_clipped ? 1 : 0);
}

void fb_setmousevisibility(int32_t state) {
  GfxEnter guard;
  if (!guard) return;
  mouse_visibility = state;
  fb_apply_cursor_rule();
}

int32_t fb_get_joystick_state(int32_t n, IOJoystickState* state) {
  // Result codes: 3 without focus, 1 for no such joystick, 2 once when a known one disappears, -1
  // on the first successful read and 0 on later ones.
  if (!gfx_fb.fb_windowstate.focused) return 3;
  // Below 0 is refused like above 15: both index the joystick tables.
  if (n < 0 || n >= kJoysticks) return 1;
  FbwinJoystick joy;
  if (!fbwin_read_joystick(n, joy)) {
    if (fb_joy_seen[n]) {
      fb_joy_seen[n] = 0;
      return 2;
    }
    return 1;
  }
  JoystickInfo& info = fb_joyinfo[n];
  // Reset on each read, because num_axes is counted up again from 0 below.
  info = JoystickInfo{};
  info.version = 9;
  // Points into the static table, so the details last only until this joystick is read again.
  state->info = &info;
  for (int i = 0; i < 8; ++i) {
    const float v = joy.axes[i];
    if (v == kFbwinAxisAbsent) continue;
    if (debugging_io) debugline("ax " + num(i) + " " + strprintf("%f", double(v)));
    if (i < 6) {
      // Axes are packed without gaps: if 0, 1 and 3 exist, they fill slots 0, 1 and 2. A position
      // of -0.5 becomes -500.
      state->axes[info.num_axes] = static_cast<int32_t>(std::lround(double(v) * 1000.0));
      ++info.num_axes;
    } else {
      info.num_hats = 1;
      // Library axes 6 and 7 act as a hat: axis 6 sets bit 1 when negative or 2 when positive,
      // axis 7 sets 4 or 8. Bits are only added, so the caller must pass the hats cleared.
      if (v < 0) state->hats[0] |= i == 6 ? 1 : 4;
      if (v > 0) state->hats[0] |= i == 6 ? 2 : 8;
    }
  }
  state->buttons_down = joy.buttons;
  if (fb_joy_seen[n]) return 0;
  // The counter is raised before use, so the number is never 0 here and also serves as the seen
  // mark. A joystick that comes back gets a new number.
  fb_joy_seen[n] = ++joy_id_counter;
  return -1;
}

}  // namespace

bool fb_cursor_rule_shows() { return mouse_visibility == -1 || (mouse_visibility == -2 && gfx_fb.fullscreen == 0); }

void fb_apply_cursor_rule() { fbwin_set_mouse(kFbwinKeep, kFbwinKeep, fb_cursor_rule_shows() ? 1 : 0, kFbwinKeep); }

// Fills the input slots of the function table. Where this back end has nothing to do, such as the
// virtual keyboard, a slot gets an empty function, so callers can call it without a test.
void gfx_fb_setup_input_slots() {
  io_init = fb_io_init;
  io_pollkeyevents = fb_pollkeyevents;
  io_waitprocessing = fb_io_nothing;
  io_updatekeys = fb_updatekeys;
  io_textinput = fb_textinput;
  io_get_clipboard_text = fb_get_clipboard_text;
  io_set_clipboard_text = fb_set_clipboard_text;
  io_show_virtual_keyboard = fb_io_nothing;
  io_hide_virtual_keyboard = fb_io_nothing;
  io_getmouse = fb_getmouse;
  io_setmouse = fb_setmouse;
  io_mouserect = fb_mouserect;
  io_setmousevisibility = fb_setmousevisibility;
  io_get_joystick_state = fb_get_joystick_state;
}
