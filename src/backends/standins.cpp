// Stand-ins for the display, input and audio back ends, until they exist.
// Queries answer "no back end, no input"; operations that need a back end
// log once that it is not available and do nothing or report failure.
#include <atomic>
#include <string>
#include <vector>

#include "backends/display_needs.h"
#include "backends/input_queries.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "core/debuglog.h"
#include "core/standin.h"
#include "core/errors.h"
#include "core/needs_backends.h"

// ---- Keys ----------------------------------------------------------------------

std::string get_buttonname_code(int) {
  NOT_YET("get_buttonname_code");
  return "";
}

// ---- Input recording, replay and the polling thread ----------------------------------

void start_recording_input(const std::string&) { NOT_YET("start_recording_input"); }
void start_replaying_input(const std::string&) { NOT_YET("start_replaying_input"); }

int giffps = 30;
void stop_recording_input(const std::string& message, int level) {
  // No recording can be open; the message itself is still worth keeping.
  if (!message.empty()) debug_at_level(level, message);
}

// ---- The back end itself ---------------------------------------------------------
// (the function table and gfx_entered: gfxio_table.cpp)

std::string gfxbackend;

// ---- Of the input modules built later (setkeys calls these) ---------------------------

// No recorder or replayer yet: neither ever runs.
bool replay_running() { return false; }
bool recording_running() { return false; }
void replay_input_tick() { NOT_YET("replay_input_tick"); }
void record_input_tick() { NOT_YET("record_input_tick"); }
void set_input_recording_flags(bool, bool) { NOT_YET("set_input_recording_flags"); }
KeyboardState& input_recorder_keyboard() {
  static KeyboardState copy;
  return copy;
}
void check_global_keys() { NOT_YET("check_global_keys"); }
void live_reload_check() {}   // no editor link yet: nothing can have changed
