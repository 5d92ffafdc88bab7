// The input replayer: plays a recording (backends/input_record_format.h)
// into replay_input, one record per input tick, so that the key queries see
// the recorded keyboard while the replay runs and is not held. setkeys runs
// replay_input_tick (backends/input_update.h) before the global keys;
// start_replaying_input is declared in backends/display_needs.h.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct InputReplay {
  int32_t replaying = 0;      // -1: a replay runs and advances
  int32_t paused = 0;         // -1: a replay is open but held
  std::string filename;
  int32_t file = -1;          // file number; -1 for none
  int32_t tick = -1;          // the current replay tick; -1 before the first
  int32_t next_tick = -1;     // tick of the record read ahead; -1 when none
  int32_t next_ms = 0;        // elapsed ms of that record
  int32_t total_ticks = 0;    // tick of the last record (found by the file check)
  int32_t total_ms = 0;       // expected length of one pass
  int32_t position_ms = 0;    // ms replayed so far in this pass
  int32_t repeat_count = 0;   // passes to play
  int32_t plays_done = 0;     // passes completed
  // What the last stop said (empty when it said nothing): the reason a replay
  // that was asked for does not run.
  std::string stop_message;
};
extern InputReplay input_replay;

// Playback speed, 0.125..512 (the global keys hand it to the frame pacing);
// 1.0 whenever no replay runs.
extern double replay_speed;
// Whether the debug overlay shows the replay's progress in place of the
// overlay message: the overlay's own switch (gfx/primitives.h).
bool replay_overlay();
void set_replay_overlay(bool shown);

// Replaying or paused: the replay's file is open.
bool replay_open();

// Reads and checks the header at the file's current position (its start),
// reseeds the random generator, and scans the records for the totals.
void read_replay_header();
// Scans every record from the current position to the end for total_ticks
// and total_ms and seeks back; a corrupt file is shown and the scan stops.
void check_replay_file();
// Logs and shows a non-empty message for 3 seconds, then closes an open
// replay. replay_speed becomes 1.0 in every case.
void stop_replaying_input(const std::string& message, int level);
// Holds a running replay (the key queries answer from real_input again);
// true when it was running and is now held here.
bool hold_replay();
// Lets a replay held by hold_replay run again.
void resume_replay();
// Back to idle without touching the file (also at program start).
void reset_input_replay();

// A record as the last replay tick applied it: its tick number, elapsed
// milliseconds, key changes {scancode, bits} as stored and typed text.
struct ReplayedRecord {
  int32_t tick = 0;
  int32_t ms = 0;
  std::vector<std::pair<uint8_t, uint8_t>> keys;
  std::string text;
};

// replay_controls and replay_menu: backends/input_replay_controls.h.
