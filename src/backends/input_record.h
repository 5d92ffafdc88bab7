// The input recorder: writes the keyboard of real_input into a recording
// file (backends/input_record_format.h), one record per tick in which a key
// is down, a key changed or text was typed. setkeys runs the per-tick
// writer (record_input_tick, backends/input_update.h) after the global keys.
// stop_recording_input is declared in core/needs_backends.h; the pause used
// by the global keys and the macro menu, and recording_open, in
// backends/input_update.h.
#pragma once
#include <cstdint>
#include <string>

#include "backends/input_state.h"

struct InputRecording {
  int32_t file = -1;       // file number of the open recording; -1 for none
  int32_t active = 0;      // -1 while recording
  int32_t paused = 0;      // -1 while paused (the file stays open)
  int32_t tick = -1;       // the last tick counted; -1 right after the start
  KeyboardState last;      // real_input's keyboard when the last record was written
};
extern InputRecording input_recording;

// Starts recording into path (replacing the file). Refused while a replay
// runs; a file that cannot be opened is reported at level 5.
void start_recording_input(const std::string& path);
