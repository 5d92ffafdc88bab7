// What the display layer asks of the subsystems above it: the slice tree's
// root (subsystem 5, slices/slice_layout.cpp) and the editor link's
// test-play flag (subsystem 12, debug/editor_channel.cpp).
#pragma once
#include <string>

// Keeps the global root slice the size of the current video page; -1 when
// the size changed now or a change was not reported yet (clear resets that).
int UpdateSliceTreeRootSize(bool clear);
// True when the player was spawned by the editor for a test play.
bool running_under_editor();

// ---- Of this library (input_record.cpp, input_replay.cpp, polling_thread.cpp) ---------------
// Input recording and replay: start recording to, or replaying from, a file
// (the path is absolute and was checked writable or readable); a replay
// plays the file repeat_count times.
void start_recording_input(const std::string& path);
void start_replaying_input(const std::string& path, int repeat_count = 1);
// The input polling thread, for back ends that ask for it.
void start_polling_thread();
