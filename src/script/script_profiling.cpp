/*
 * Charges running time to scripts and commands and writes the script log's lines about them. A
 * script's clock is started by subtracting the present time from self_time and stopped by adding
 * it, so self_time is a plain total only while that clock is stopped. runscript and script_return
 * move the clocks along the call chain. profiled_command wraps a command's handler and leaves its
 * id in command_slot until command_timing_stop settles it. last_logged remembers whose line is
 * still open in the log, so that a later event can continue it.
 */
#include "script/script_profiling.h"
#include "script/script_profiling_state.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "backends/needs_script.h"
#include "core/errors.h"
#include "core/needs_script.h"
#include "script/fibres.h"
#include "script/needs_debug.h"
#include "script/script_cache.h"
#include "script/script_names.h"
#include "script/script_stack.h"

std::array<CommandProfile, max_command_id + 1> command_profiles;
int32_t watched_command_id = 0;
bool script_timing_running = false;
double last_logged_script_duration = 0;

namespace script_profiling_state {

// Set by profiled_command and cleared by command_timing_stop. 0 can serve as none because command
// id 0 is counted but not timed.
int32_t command_slot = 0;              // 0 = none
// Held apart from curvm.script, because a handler can start a script and so change the current one
// before the command's time is settled.
ScriptData* charged_script = nullptr;
const ScriptInst* last_logged = nullptr;

}  // namespace script_profiling_state

using script_profiling_state::charged_script;
using script_profiling_state::command_slot;
using script_profiling_state::last_logged;

namespace {

bool script_is_current() { return curvm.script && curvm.inst; }

void garbage_report(const ScriptData& script) {
  showerror_at("Garbage calls_in_stack=" + std::to_string(script.calls_in_stack) + " value for script " +
                   std::to_string(script.id),
               false, false);
}

void log_line(const std::string& text) {
  if (script_logging) script_log_out(text);
}

}  // namespace

double profiling_now() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

void script_timing_start() {
  if (!script_is_current() || !interpreter_active || script_timing_running) return;
  const double now = profiling_now();
  ScriptData& current = *curvm.script;
  current.timing_count++;
  script_timing_running = true;
  // With self_time 5 and the clock at 100 this gives -95; stopping at 100.25 then gives 5.25.
  current.self_time -= now;
  for (ScriptInst* inst = curvm.inst; inst; inst = inst->calledby) {
    if (!inst->scr) continue;
    ScriptData& s = *inst->scr;
    if (s.calls_in_stack == 0) {
      s.calls_in_stack = 1;
    } else {
      garbage_report(s);
      s.calls_in_stack++;
    }
    s.entry_time = now;
  }
}

void script_timing_resume() {
  if (script_profiling) script_timing_start();
}

void command_timing_stop() {
  // A second call for the same command does nothing, so script_timing_stop can settle a command
  // from inside its handler.
  if (command_slot == 0) return;
  const double elapsed = profiling_now() - command_profiles[size_t(command_slot)].start_time;
  command_profiles[size_t(command_slot)].total_time += elapsed;
  if (charged_script) {
    charged_script->command_time += elapsed;
    if (command_slot == watched_command_id) {
      charged_script->watched_count++;
      charged_script->watched_time += elapsed;
    }
  }
  command_slot = 0;
}

void script_timing_stop() {
  // Comes before the checks, so a command's time is settled even when no script clock runs.
  command_timing_stop();
  if (!script_profiling || !script_is_current() || !interpreter_active || !script_timing_running) return;
  const double now = profiling_now();
  script_timing_running = false;
  curvm.script->self_time += now;
  for (ScriptInst* inst = curvm.inst; inst; inst = inst->calledby) {
    if (!inst->scr) continue;
    ScriptData& s = *inst->scr;
    s.calls_in_stack--;
    if (s.calls_in_stack == 0) s.total_time += now - s.entry_time;
    else garbage_report(s);
  }
}

void script_timing_return(ScriptInst& inst, ScriptInst* caller) {
  if (!inst.scr) return;
  const double now = profiling_now();
  ScriptData& s = *inst.scr;
  s.calls_in_stack--;
  s.self_time += now;
  // With nested calls of one script only the outermost adds to total_time; adding the inner ones
  // would count the same span twice.
  if (s.calls_in_stack == 0) {
    s.total_time += now - s.entry_time;
    if (inst.started_logged) last_logged_script_duration = now - s.entry_time;
  }
  if (caller && caller->scr) {
    // The caller takes over at the same instant, so no time falls between the two. Its entry_time
    // stays, as it never left the chain.
    caller->scr->self_time -= now;
    caller->scr->timing_count++;
  } else {
    script_timing_running = false;
  }
}

// For a call, runscript comes here before it raises nowscript, so curvm.script is still the
// caller, whose clock stops. For a new fibre it comes after, since script_timing_start works on
// the top level.
void script_timing_runscript(ScriptData& script, bool newcall) {
  if (newcall) {
    script_timing_start();
    return;
  }
  const double now = profiling_now();
  if (curvm.script) curvm.script->self_time += now;
  script.timing_count++;
  script.self_time -= now;
  if (script.calls_in_stack == 0) script.entry_time = now;
  script.calls_in_stack++;
}

void profiled_command(int32_t id, CommandHandler handler) {
  if (id > 0 && id <= max_command_id) {
    command_slot = id;
    if (curvm.script) curvm.script->commands_run++;
    charged_script = curvm.script;
  }
  if (id >= 0 && id <= max_command_id) {
    command_profiles[size_t(id)].count++;
    if (id > 0) command_profiles[size_t(id)].start_time = profiling_now();
  }
  // The handler may pause the timing, which clears command_slot; the stop below then adds nothing,
  // and time after the pause is not charged to the command.
  handler();
  command_timing_stop();
}

// ---- The script log ----------------------------------------------------------------------

void log_script_trigger(const ScriptFibre& fibre) {
  if (!script_logging) return;
  // The last logged script has not run yet, so its open line is marked before a new one begins.
  if (last_logged && !last_logged->has_run) log_line(" (queued)");
  if (last_trigger_status == runscript_started && curvm.inst) {
    curvm.inst->started_logged = true;
    last_logged = curvm.inst;
  }
  // "!" marks a side effect of a running command; a backslash one whose
  // script started as a call.
  const char* symbol = !interpreter_active ? "+"
                       : last_trigger_status == runscript_started && curvm.inst && curvm.inst->calledby ? "\\"
                                                                                                        : "!";
  // The line break comes first, which leaves the line open for a later "finished" or "(queued)".
  std::string line = "\n" + script_log_entry_text() + symbol + fibre.log_line +
                     ") " + fibre.trigger_type + " script";
  if (!fibre.trigger_loc.empty()) line += ", " + fibre.trigger_loc;
  if (last_trigger_status == runscript_double) line += " ...did not trigger: double trigger ignored";
  else if (last_trigger_status != runscript_started) line += " ...ERROR: could not run! See g_debug.txt";
  log_line(line);
}

void log_script_resumed() {
  ScriptInst* inst = curvm.inst;
  if (!inst) return;
  if (script_logging && inst != last_logged && !inst->has_run) {
    log_line("\n" + script_log_entry_text() + "*" + scriptname(inst->id) + " started");
    last_logged = inst;
  }
  inst->has_run = true;
}

void log_script_finished(const ScriptInst& inst) {
  if (!script_logging || !inst.started_logged) return;
  std::string line = &inst == last_logged
                         ? " ... finished"
                         : "\n" + script_log_entry_text() + "-" + scriptname(inst.id) + " finished";
  if (script_profiling) {
    char took[64];
    std::snprintf(took, sizeof took, "  (took %.1fms)", last_logged_script_duration * 1000.0);
    line += took;
  }
  log_line(line);
}

void forget_logged_script(const ScriptInst* inst) {
  // ScriptInst records are array slots reused level by level, so a kept pointer would match the
  // next script started at that level.
  if (last_logged == inst) last_logged = nullptr;
}

void forget_last_logged_script() { last_logged = nullptr; }

// The stuck-script dialog of the back ends pauses the profiler around itself.
void stop_script_timing() { script_timing_stop(); }
void start_script_timing() { script_timing_resume(); }
