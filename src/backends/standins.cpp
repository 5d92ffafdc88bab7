// Stand-ins for the display, input and audio back ends, until they exist.
// Queries answer "no back end, no input"; operations that need a back end
// log once that it is not available and do nothing or report failure.
#include <atomic>
#include <string>
#include <vector>

#include "backends/display_needs.h"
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
void debug_screen_keymap() { NOT_YET("debug_screen_keymap"); }

// ---- Mouse -------------------------------------------------------------------------

MouseInfo* readmousestate() { return &mouse_state; }
int getcursorvisibility() { return -2; }
void setcursorvisibility(int) { NOT_YET("setcursorvisibility"); }
void show_cursor_now() { NOT_YET("show_cursor_now"); }

// ---- Input recording, replay and the polling thread ----------------------------------

void start_recording_input(const std::string&) { NOT_YET("start_recording_input"); }
void start_replaying_input(const std::string&) { NOT_YET("start_replaying_input"); }
void start_polling_thread() { NOT_YET("start_polling_thread"); }

void show_overlay_message(const std::string&, double) { NOT_YET("show_overlay_message"); }
int giffps = 30;
std::string screenshot_dir;
void stop_recording_input(const std::string& message, int level) {
  // No recording can be open; the message itself is still worth keeping.
  if (!message.empty()) debug_at_level(level, message);
}

// ---- The back end itself ---------------------------------------------------------
// (the function table and gfx_entered: gfxio_table.cpp)

std::string gfxbackend;
