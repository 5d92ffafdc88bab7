/*
 * Keeps the list of triggered scripts and starts them. trigger_script builds a fibre and leaves
 * the outcome in last_trigger_status and last_queued_script; trigger_script_arg reads both, so its
 * calls must follow before another trigger. A fibre with a null root has not been started yet, and
 * start_queued_fibres picks out entries by that. The group holds raw pointers, which delete_fibre
 * and free_fibre_group release.
 */
#include "script/fibres.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/needs_script.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_profiling.h"
#include "script/script_stack.h"

std::vector<ScriptFibre*> mainFibreGroup;
ScriptFibre* last_queued_script = nullptr;
int32_t last_trigger_status = 0;
bool script_logging = false;

void trigger_script(int32_t id, int32_t numargs, bool double_trigger_check,
                    const std::string& trigger_type, const std::string& trigger_loc,
                    std::vector<ScriptFibre*>& fibre_group, int32_t priority) {
  if (numargs > max_trigger_args) {
    showerror_at("trigger_script: too many args: " + std::to_string(numargs), false, false);
    numargs = max_trigger_args;
  }
  numargs = std::max(numargs, 0);
  auto* fibre = new ScriptFibre;
  size_t position = fibre_group.size();
  ScriptFibre* remembered = curvm.fibre;
  // A queued fibre moves forward past entries of higher priority only: with 0, 5, 5, 9 waiting, a
  // new 5 lands at index 3. A fibre started at once stays at the end whatever its priority.
  if (!interpreter_active) {
    last_trigger_status = runscript_started;
    last_queued_script = fibre;
    while (position > 0 && fibre_group[position - 1]->priority > priority) --position;
  } else {
    curvm.fibre = fibre;
    last_queued_script = fibre;
    if (id == 0) {
      last_trigger_status = runscript_none;
    } else {
      last_trigger_status = runscript(id, true, double_trigger_check, trigger_type);
      if (last_trigger_status == runscript_started) {
        fibre->root = curvm.inst;
        if (script_logging) {
          curvm.inst->started_logged = true;
          curvm.frame->state = stlogstart;
        }
      }
    }
  }
  // Inserted and filled in even when the start failed, because log_script_trigger reads these
  // fields and delete_fibre reports a bug for a fibre it cannot find.
  fibre_group.insert(fibre_group.begin() + std::ptrdiff_t(position), fibre);
  fibre->id = script_id_of_trigger(id, true);
  fibre->trigger_type = trigger_type;
  fibre->log_line = scriptname(fibre->id) + "(";
  fibre->trigger_loc = trigger_loc;
  fibre->double_trigger_check = double_trigger_check;
  fibre->priority = priority;
  fibre->argc = numargs;
  if (interpreter_active) log_script_trigger(*fibre);
  if (last_trigger_status != runscript_started) {
    delete_fibre(fibre);
    // Must come after delete_fibre, which clears curvm.fibre when it points to the deleted fibre;
    // the running script's fibre is then current again.
    curvm.fibre = remembered;
  }
}

void trigger_script_arg(int32_t argno, int32_t value, const char* argname) {
  // Arguments for a trigger that did not start or queue are ignored, so callers need not test the
  // outcome themselves.
  if (last_trigger_status != runscript_started || !last_queued_script) return;
  ScriptFibre* fibre = last_queued_script;
  // A script started at once already has its frame, so the value must be written there as well as
  // into the fibre. The comparison with root keeps it out of another script's frame.
  if (interpreter_active && fibre->root && curvm.inst == fibre->root) set_script_arg(argno, value);
  if (argno >= 0 && argno < fibre->argc) {
    fibre->args[argno] = value;
    if (script_logging) {
      if (argno > 0) fibre->log_line += ", ";
      if (argname) fibre->log_line += std::string(argname) + "=";
      fibre->log_line += std::to_string(value);
    }
  } else {
    scripterr_filtered("TRIGGER_SCRIPT_ARG: " + fibre->trigger_type +
                           " triggering is broken: bad arg num " + std::to_string(argno),
                       serrBug);
  }
}

// Zero picks the default and a negative value means no script: with default 12, triggers 0, -1 and
// 7 give 12, 0 and 7.
int32_t trigger_or_default(int32_t trigger, int32_t default_trigger) {
  if (trigger < 0) return 0;
  if (trigger == 0) return default_trigger;
  return trigger;
}

void start_queued_fibres(std::vector<ScriptFibre*>& fibre_group) {
  // Cleared so that a late trigger_script_arg cannot change a fibre that is about to start.
  last_queued_script = nullptr;
  size_t i = 0;
  while (i < fibre_group.size()) {
    ScriptFibre* fibre = fibre_group[i];
    if (fibre->root) {
      ++i;
      continue;
    }
    if (fibre->id == 0) {
      // The index stays put after a deletion, since the next fibre has moved into this place.
      delete_fibre(fibre);
      continue;
    }
    ScriptFibre* previous = curvm.fibre;
    curvm.fibre = fibre;
    last_trigger_status = runscript(fibre->id, true, fibre->double_trigger_check, fibre->trigger_type);
    log_script_trigger(*fibre);
    if (last_trigger_status == runscript_started) {
      // The stored arguments can be set only once runscript has made the script's frame.
      for (int32_t a = 0; a < fibre->argc; ++a) set_script_arg(a, fibre->args[a]);
      fibre->root = curvm.inst;
      ++i;
    } else {
      curvm.fibre = previous;
      delete_fibre(fibre);
    }
  }
}

void delete_fibre(ScriptFibre* fibre) {
  if (!fibre) return;
  // Both globals are cleared before the fibre is freed so that neither is left pointing to it.
  if (curvm.fibre == fibre) curvm.fibre = nullptr;
  if (last_queued_script == fibre) last_queued_script = nullptr;
  auto it = std::find(mainFibreGroup.begin(), mainFibreGroup.end(), fibre);
  if (it == mainFibreGroup.end()) {
    scripterr_filtered("DELETE_FIBRE: Missing from mainFibreGroup", serrBug);
    return;
  }
  mainFibreGroup.erase(it);
  delete fibre;
}

void free_fibre_group() {
  for (ScriptFibre* f : mainFibreGroup) delete f;
  mainFibreGroup.clear();
  curvm.fibre = nullptr;
  last_queued_script = nullptr;
}
