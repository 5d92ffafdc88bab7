// Two optional instruments of the interpreter: script profiling (time spent
// as the running script, "self", and anywhere in the running call chain,
// "total") with command profiling (count and time of every command id,
// charged to the script that ran it); and the script log's lines when a
// script is triggered, starts, resumes or finishes.
#pragma once
#include <array>
#include <cstdint>

#include "script/command_table.h"

struct ScriptData;
struct ScriptFibre;
struct ScriptInst;

// The report sorts these records by the double in their second eight bytes
// (compare_double_at_8): the time must stay there.
struct CommandProfile {
  double start_time = 0;
  double total_time = 0;
  double count = 0;
};
extern std::array<CommandProfile, max_command_id + 1> command_profiles;
extern int32_t watched_command_id;
extern bool script_timing_running;
extern double last_logged_script_duration;   // seconds

double profiling_now();

void script_timing_start();
void script_timing_resume();
void script_timing_stop();
void command_timing_stop();
// At a script's return; inst is returning, its caller (or null) resumes.
void script_timing_return(ScriptInst& inst, ScriptInst* caller);
// At runscript, script profiling on: script starts as a call (newcall false)
// or a new fibre.
void script_timing_runscript(ScriptData& script, bool newcall);
void profiled_command(int32_t id, CommandHandler handler);
// Runs body with the script profiler's clocks stopped, so that the time a
// screen, a tool or a fade takes is not charged to the script.
template <typename Body>
void untimed(Body body) {
  script_timing_stop();
  body();
  script_timing_resume();
}

void log_script_trigger(const ScriptFibre& fibre);
void log_script_resumed();
void log_script_finished(const ScriptInst& inst);
// inst's record is about to be reused.
void forget_logged_script(const ScriptInst* inst);
// A new log line starts: no entry can continue the last one.
void forget_last_logged_script();
