// The script stack: starting a script on top of it, returning from it and
// stopping scripts.
#include "script/script_stack.h"
#include "script/script_profiling.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_script.h"
#include "script/fibres.h"
#include "script/script_cache.h"
#include "script/script_errors.h"
#include "script/script_names.h"

ScriptInst scriptinsts[max_script_levels];
ScriptFrame scrat[max_script_levels];
int32_t nowscript = -1;
int32_t heap[script_heap_size + 1] = {};
ValueStack scrst;
QLVMState curvm;
// Must be set again whenever nowscript changes, as runscript, script_return and killscriptthread
// do.
int32_t* script_locals = nullptr;
int32_t current_node = 0;
int32_t command_result = 0;
int32_t* command_args = nullptr;
int32_t command_argc = 0;
int32_t last_fibre_return_value = 0;
int32_t script_use_counter = 0;

void scrst_push_slow(int32_t value) {
  checkstack_room(scrst, 64);
  // The depth is tested again because the stack may not have grown; the value is then dropped
  // instead of written past the end.
  if (scrst_depth() < scrst.capacity) *scrst.top++ = value;
}

namespace {

[[gnu::noinline]] void report_null_script() {
  scripterr_filtered("QLVMSTATE.SET_CUR_SCRIPT: NULL ScriptData", serrBug);
}

// set_cur_script, inline for the call and return of every script.
inline void set_current_level() {
  curvm.level = nowscript;
  if (nowscript < 0) {
    curvm.script = nullptr;
    curvm.frame = nullptr;
    curvm.inst = nullptr;
    return;
  }
  curvm.inst = &scriptinsts[nowscript];
  curvm.frame = &scrat[nowscript];
  curvm.script = curvm.inst->scr;
  if (!curvm.script) [[unlikely]] report_null_script();
}

}  // namespace

void QLVMState::set_cur_script() {
  if (this == &curvm) {
    set_current_level();
    return;
  }
  level = nowscript;
  if (nowscript < 0) {
    script = nullptr;
    frame = nullptr;
    inst = nullptr;
    return;
  }
  inst = &scriptinsts[nowscript];
  frame = &scrat[nowscript];
  script = inst->scr;
  if (!script) report_null_script();
}

void interpreter_setup() {
  if (!create_stack(8192)) debug("Not enough memory for stack");
  checkstack_room(scrst, 1024);
}

// runscript calls this before the new level goes up, so the caller's record keeps the place it
// called from. With the node at 40, the kind, value and argument count are read from code[40],
// code[41] and code[42].
void record_current_node() {
  if (!curvm.inst || !curvm.frame || !curvm.frame->code) return;
  // Outside the interpreter the node register belongs to whichever script
  // stepped last; the current frame's own node is the one it stands on.
  const int32_t node = interpreter_active ? current_node : curvm.frame->ptr;
  const int32_t* code = curvm.frame->code;
  curvm.inst->curkind = code[node];
  curvm.inst->curvalue = code[node + 1];
  curvm.inst->curargc = code[node + 2];
}

int32_t try_runscript(int32_t id, bool newcall, bool double_trigger_check,
                      const std::string& trigger) {
  // An unset trigger is no failure; runscript itself would answer id 0 with runscript_failed.
  if (id == 0) return runscript_none;
  return runscript(id, newcall, double_trigger_check, trigger);
}

// Prepares the new level in the slots above the top and raises nowscript only when nothing can
// fail any more. A failed start thus leaves the running script and its frame state as they were.
int32_t runscript(int32_t id, bool newcall, bool double_trigger_check,
                  const std::string& trigger) {
  id = script_id_of_trigger(id, true);
  if (id == 0) return runscript_failed;
  if (!newcall && !interpreter_active) {
    scripterr_filtered("RUNSCRIPT: newcall=NO outside interpreter", serrBug);
    return runscript_failed;
  }
  const int32_t level = nowscript + 1;
  if (level >= max_script_levels) {
    scripterr_filtered("Can't load " + trigger + " script " + scriptname(id) +
                           ", too many scripts running",
                       serrMajor);
    return runscript_failed;
  }
  // Only the top level is compared, so the same script further down the stack does not prevent a
  // start.
  if (double_trigger_check && nowscript >= 0 && scrat[nowscript].id == id &&
      !preference_bit(10)) {
    scripterr_filtered("Not double-triggering script " + scriptname(id), serrInfo);
    return runscript_double;
  }
  record_current_node();
  ScriptData* script = get_script_data(id);
  if (!script) return runscript_failed;
  if (script_profiling) script->starts++;
  script->last_use = ++script_use_counter;

  ScriptInst& inst = scriptinsts[level];
  inst = ScriptInst{};
  inst.scr = script;
  inst.id = id;
  inst.fibre = curvm.fibre;
  // A null calledby marks the first script of a fibre. script_return and killscriptthread rely on
  // it to find where the fibre ends.
  inst.calledby = newcall ? nullptr : curvm.inst;
  if (newcall) script->trigger_name = trigger;

  if (const char* error = setup_script_frame(level, *script)) [[unlikely]] {
    scripterr_filtered("Failed to load " + trigger + " script " + std::to_string(id) + " " +
                           scriptname(id) + ", " + error,
                       serrCorrupt);
    inst = ScriptInst{};
    return runscript_failed;
  }
  if (newcall && curvm.frame) {
    // The suspended chain is not charged for the new fibre's time.
    if (script_profiling) script_timing_stop();
    // A negative state marks a suspended chain and keeps the old state: 4 becomes -4, and
    // script_return turns it back into 4.
    curvm.frame->state = -curvm.frame->state;
  }
  if (script_profiling && !newcall) script_timing_runscript(*script, false);
  nowscript = level;
  set_current_level();
  if (script_profiling && newcall) script_timing_runscript(*script, true);
  script_locals = heap + scrat[level].frames[0];
  // Balanced by the dereference_script call when the level is returned from or killed.
  reference_script(*script);
  return runscript_started;
}

const char* setup_script_frame(int32_t level, ScriptData& script) {
  ScriptFrame& f = scrat[level];
  f = ScriptFrame{};
  f.scr = &script;
  f.code = script.code.data();
  f.state = ststart;
  f.stackbase = -1;
  // A stale script has a negative id; the frame keeps the positive one, which the parent search
  // below compares.
  f.id = std::abs(script.id);
  if (script.id < 0) showerror_at("Starting a stale script", false, false);
  // Locals lie end to end on the heap: if the level below ends at 30, a script with 5 locals gets
  // 30 to 34 and its heapend is 35.
  f.frames[0] = level == 0 ? 0 : scrat[level - 1].heapend;
  f.heapend = f.frames[0] + script.locals;
  // Tested before the locals are cleared, so nothing is written past the heap. A heapend of 8192
  // still passes, 8193 does not.
  if (f.heapend > script_heap_size) return "script heap overflow";
  // Most scripts have a few locals: a call of memset costs more.
  if (script.locals <= 8) {
    for (int32_t i = f.frames[0]; i < f.heapend; ++i) heap[i] = 0;
  } else {
    std::fill(heap + f.frames[0], heap + f.heapend, 0);
  }
  if (script.parent == 0) return nullptr;
  // Takes the nearest matching frame from the top, so a recursive parent gives its latest call.
  // The search ends at a suspended chain's top frame.
  for (int32_t below = level - 1; below >= 0; --below) {
    const ScriptFrame& p = scrat[below];
    if (p.state < 0) break;
    if (p.id == script.parent) {
      if (script.nesting_depth >= 1) f.frames[1] = p.frames[0];
      // The parent's own bases move up by one level. If the parent has bases 20 and 12, a child of
      // depth 2 gets 20 as frames[1] and 12 as frames[2].
      for (int32_t d = 2; d <= script.nesting_depth && d <= 4; ++d) f.frames[d] = p.frames[d - 1];
      return nullptr;
    }
  }
  showerror_at(
      "Could not find parent call frame on scrat stack. Probably incompatible scripts were "
      "reloaded.",
      false, false);
  return "corrupt/unsupported script";
}

// Takes the top level down. False means that a caller in the same fibre goes on with the returned
// value; true means that the fibre has ended, and either nothing is left or a suspended fibre is
// current again.
bool script_return() {
  ScriptFrame& f = scrat[nowscript];
  ScriptInst& inst = scriptinsts[nowscript];
  const int32_t value = f.ret;
  inst.scr->last_use = ++script_use_counter;
  // The order matters: the log line prints the duration set here, and both need inst before it is
  // cleared.
  if (script_profiling) script_timing_return(inst, inst.calledby);
  log_script_finished(inst);
  forget_logged_script(&inst);
  if (!inst.calledby) {
    last_fibre_return_value = value;
    delete_fibre(inst.fibre);
  }
  dereference_script(*inst.scr);
  inst = ScriptInst{};
  nowscript--;
  set_current_level();
  if (nowscript < 0) {
    script_locals = nullptr;
    return true;
  }
  ScriptFrame& top = scrat[nowscript];
  script_locals = heap + top.frames[0];
  current_node = top.ptr;
  if (top.state >= 0) {
    // The caller was waiting for this call, so its node counts as done with the value as its
    // result.
    top.state = stdone;
    command_result = value;
    return false;
  }
  curvm.fibre = scriptinsts[nowscript].fibre;
  top.state = -top.state;
  // The fibre that just ended may have overwritten command_result, so a suspended script that had
  // finished a node gets its own result back.
  if (top.state == stdone) command_result = top.saved_result;
  // Comes after curvm and the fibre are restored, so the clocks start for the resumed chain.
  script_timing_resume();
  return true;
}

void killallscripts() {
  // Must precede the unwinding, since it walks the chain from curvm.inst.
  script_timing_stop();
  if (curvm.frame) curvm.frame->state = ststop;
  while (nowscript >= 0) {
    ScriptInst& inst = scriptinsts[nowscript];
    // Levels of one fibre share the pointer, so the fibre is deleted only at its first script.
    if (!inst.calledby && inst.fibre) delete_fibre(inst.fibre);
    if (inst.scr) {
      // As dereference_script, without touching the last use.
      dereference_script(*inst.scr);
    }
    forget_logged_script(&inst);
    inst = ScriptInst{};
    nowscript--;
    curvm.set_cur_script();
  }
  script_locals = nullptr;
  // Empties the value stack but keeps its storage for the next script.
  scrst.top = scrst.bottom;
  // A fibre that never started (a trigger queued this tick, such as the
  // each-step script of the step that led to a lost battle and a game over)
  // has no script to have lost; only started ones left behind are orphans.
  const bool orphans = std::any_of(mainFibreGroup.begin(), mainFibreGroup.end(),
                                   [](const ScriptFibre* f) { return f && f->root; });
  if (orphans) scripterr_filtered("killallscripts: orphan fibres", serrMajor);
  while (!mainFibreGroup.empty()) delete_fibre(mainFibreGroup.back());
}

void killscriptthread() {
  if (!interpreter_active || !curvm.frame) {
    scripterr_filtered("KILLSCRIPTTHREAD: Inappropriate call", serrBug);
    return;
  }
  debugline("Killing script fibre; last script = " + scriptname(curvm.frame->id));
  // Removes the called scripts and stops at the fibre's first one. That level stays with state
  // streturn, and deleting the fibre is left to script_return.
  while (nowscript >= 0 && scriptinsts[nowscript].calledby) {
    dereference_script(*scriptinsts[nowscript].scr);
    forget_logged_script(&scriptinsts[nowscript]);
    scriptinsts[nowscript] = ScriptInst{};
    nowscript--;
    curvm.set_cur_script();
  }
  if (!curvm.frame) return;
  script_locals = heap + curvm.frame->frames[0];
  // A stackbase of -1 means that no mark was set; it becomes 0 because setstackposition refuses
  // negative positions.
  setstackposition(scrst, std::max(curvm.frame->stackbase, 0));
  curvm.frame->state = streturn;
}

void set_script_arg(int32_t index, int32_t value) {
  if (!curvm.frame || !curvm.script) return;
  // With 3 arguments and 5 locals, indexes 0 to 2 are stored and others are ignored, so a caller
  // may pass more than the script takes.
  if (index >= 0 && index < curvm.script->args && index < curvm.script->locals)
    heap[curvm.frame->frames[0] + index] = value;
}

void setstackposition(ValueStack& stack, int32_t position) {
  const int32_t depth = int32_t(stack.top - stack.bottom);
  // Can only lower the stack or leave it as it is; a position above the present depth is reported
  // and changes nothing.
  if (position >= 0 && position <= depth) {
    stack.top = stack.bottom + position;
    return;
  }
  debug_at_level(errShowBug, "SETSTACKPOSITION: invalid, " + std::to_string(position));
}

void free_eval_stack() {
  std::free(scrst.bottom);
  scrst = ValueStack{};
}

// Unlike killallscripts, this releases no script references and deletes no fibres. The heap needs
// no clearing, as setup_script_frame zeroes the locals of a starting script.
void reset_script_stack_state() {
  for (auto& i : scriptinsts) i = ScriptInst{};
  for (auto& f : scrat) f = ScriptFrame{};
  nowscript = -1;
  curvm = QLVMState{};
  script_locals = nullptr;
  current_node = 0;
  command_result = 0;
  command_args = nullptr;
  command_argc = 0;
  scrst.top = scrst.bottom;
  last_fibre_return_value = 0;
}
