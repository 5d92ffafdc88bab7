// The step loop of the interpreter. Leaves and operators are evaluated
// inline by evaluate_node_args; the loop itself only decides flow, runs
// commands and calls scripts.
#include "script/interpreter.h"

#include <string>

#include "backends/interrupt.h"
#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_script.h"
#include "script/command_table.h"
#include "script/fibres.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_profiling.h"
#include "script/script_stack.h"
#include "script/script_wait.h"

namespace {

// The frame and code being stepped; refreshed whenever the top level changes.
ScriptFrame* F = nullptr;
const int32_t* code = nullptr;

inline void refresh() {
  F = curvm.frame;
  code = F ? F->code : nullptr;
}

void corrupt_stop(const std::string& message) {
  scripterr_filtered(message, serrCorrupt);
  if (curvm.frame) curvm.frame->state = stabort;
}

// Flow, math, command and script-call nodes; everything else is a leaf.
inline bool pauses_between_args(int32_t node) {
  const int32_t kind = code[node], id = code[node + 1];
  if (kind == tyFlow) return id == flowif || id > 6;
  return kind == tyMath && (id == 20 || id == 21);
}

inline bool is_flow(int32_t node, int32_t id) { return code[node] == tyFlow && code[node + 1] == id; }

// Makes argument node `arg` current. A cyclic node in corrupt code would
// nest without end: nesting deeper than the code is long stops the scripts.
inline bool enter_node(int32_t arg) {
  scrst_push(F->ptr);
  scrst_push(F->curargn);
  if (++F->depth > F->scr->code_size) {
    corrupt_stop("Script data is corrupt: nodes nest deeper than the code of " +
                 scriptname(F->id) + " is long");
    return false;
  }
  F->ptr = current_node = arg;
  F->curargn = 0;
  command_result = 0;
  return true;
}

// The node leaves its value, command_result, as one argument of its parent.
// False when the root finished.
inline bool finish_node_value() {
  if (--F->depth < 0) {
    F->state = streturn;
    return false;
  }
  const int32_t n = scrst_pop();
  const int32_t parent = scrst_pop();
  F->ptr = current_node = parent;
  F->curargn = n + 1;
  scrst_push(command_result);
  return true;
}

void evaluate_node_args();

void finish_node() {
  if (!finish_node_value()) return;
  const int32_t node = F->ptr;
  if (F->curargn < code[node + 2] && !pauses_between_args(node)) {
    evaluate_node_args();
    return;
  }
  F->state = stevaluating;
}

inline int32_t nonlocal_index(int32_t id) {
  const int32_t level = id >> 8;
  if (level < 1 || level > F->scr->nesting_depth) return -1;
  const int32_t at = F->frames[level] + (id & 255);
  return at <= script_heap_size ? at : -1;
}

void evaluate_node_args() {
  F->state = stevaluating;
  bool check_pause = false;
  for (;;) {
    const int32_t node = F->ptr;
    const int32_t argc = code[node + 2];
    if (F->curargn < argc) {
      if (check_pause && pauses_between_args(node)) return;
      const int32_t arg = code[node + 3 + F->curargn];
      const int32_t kind = code[arg];
      const int32_t id = code[arg + 1];
      switch (kind) {
        case tyNumber: scrst_push(id); break;
        case tyLocal: scrst_push(script_locals[id]); break;
        case tyGlobal:
          if (uint32_t(id) > 50000) {
            corrupt_stop("Illegal global variable id " + std::to_string(uint32_t(id)));
            return;
          }
          scrst_push(global_variables[size_t(id)]);
          break;
        case tyNonlocal: {
          const int32_t at = nonlocal_index(id);
          if (at < 0) {
            corrupt_stop("Script data is corrupt: illegal nonlocal variable " + std::to_string(id));
            return;
          }
          scrst_push(heap[at]);
          break;
        }
        default:
          if (kind <= 0) {
            corrupt_stop("Illegal statement type " + std::to_string(kind));
            return;
          }
          if (!enter_node(arg)) return;
          if (code[arg + 2] == 0) return;
          check_pause = false;
          continue;
      }
      F->curargn++;
      check_pause = true;
      continue;
    }
    if (code[node] != tyMath) return;
    // All arguments of an operator are in: apply it and hand its value up.
    scrst_drop(argc);
    script_math(code[node + 1], scrst.top, argc);
    if (F->state == stabort) return;
    if (!finish_node_value()) return;
    check_pause = true;
  }
}

void start_script_body() {
  F->state = stevaluating;
  current_node = F->ptr;
  command_result = 0;
  F->stackbase = scrst_depth();
  checkstack_room(scrst, F->scr->code_size + 5);
  if (code[F->ptr] != tyFlow) {
    corrupt_stop("Root script command not flow, but " + std::to_string(code[F->ptr]));
  }
}

void unwind_loops(int32_t levels) {
  F->depth--;
  for (;;) {
    if (F->depth < 0) {
      F->state = streturn;
      return;
    }
    const int32_t n = scrst_pop();
    const int32_t parent = scrst_pop();
    F->ptr = current_node = parent;
    if (levels == 0) {
      scrst_push(0);
      F->curargn = n + 1;
      F->state = stevaluating;
      return;
    }
    if (is_flow(parent, flowdo)) levels--;
    scrst_drop(is_flow(parent, flowswitch) ? 2 : n);
    F->depth--;
  }
}

// Finds the next block of a switch from argument m on and runs it.
void switch_run_next_block(int32_t node, int32_t m, int32_t k) {
  while (m < k && code[code[node + 3 + m]] != tyFlow) m++;
  if (m >= k) {
    scrst_drop(3);
    command_result = 0;
    finish_node();
    return;
  }
  scrst_set(1, 1);
  scrst_drop(1);
  F->curargn = m;
  evaluate_node_args();
}

void loop_bounds_error(const std::string& message) {
  showerror_at(message, false, false);
  killallscripts();
}

// One decision of a node whose next argument or rule is due. False when the
// step must end (the scripts were stopped).
bool evaluating_rule() {
  const int32_t node = F->ptr;
  const int32_t kind = code[node];
  const int32_t id = code[node + 1];
  const int32_t k = code[node + 2];
  const int32_t n = F->curargn;
  if (n < k) {
    if (n == 0) {
      evaluate_node_args();
      return true;
    }
    if (kind == tyFlow) {
      switch (id) {
        case flowif:
          if (n == 1) {
            if (scrst_peek(0) == 0) {
              F->curargn = 2;
              scrst_push(0);
              if (2 < k) evaluate_node_args();
            } else {
              evaluate_node_args();
            }
          } else if (n == 2) {
            scrst_drop(2);
            command_result = 0;
            finish_node();
          } else {
            loop_bounds_error("if statement overstepped bounds");
            return false;
          }
          return true;
        case flowwhile:
          if (n != 1) {
            loop_bounds_error("while statement has jumped the curb");
            return false;
          }
          if (scrst_peek(0) == 0) {
            scrst_drop(1);
            command_result = 0;
            finish_node();
          } else {
            evaluate_node_args();
          }
          return true;
        case flowfor:
          if (n == 1 || n == 3) {
            evaluate_node_args();
          } else if (n == 2) {
            write_script_var(scrst_peek(1), scrst_peek(0));
            if (F->state != stabort) evaluate_node_args();
          } else if (n == 4) {
            const int32_t end = scrst_peek(1), step = scrst_peek(0);
            const int32_t v = read_script_var(scrst_peek(3));
            if (F->state == stabort) return true;
            if ((step > 0 && v > end) || (step < 0 && v < end)) {
              scrst_drop(4);
              command_result = 0;
              finish_node();
            } else {
              evaluate_node_args();
            }
          } else {
            loop_bounds_error("for statement is being difficult");
            return false;
          }
          return true;
        case flowswitch: {
          if (n == 1) {
            scrst_push(0);
            evaluate_node_args();
            return true;
          }
          const int32_t flag = scrst_peek(1);
          if (flag == 0 && scrst_peek(0) == scrst_peek(2)) {
            switch_run_next_block(node, n, k);
          } else if (flag == 0) {
            int32_t m = n;
            while (m < k - 1 && code[code[node + 3 + m]] == tyFlow) m++;
            scrst_drop(1);
            F->curargn = m;
            evaluate_node_args();
          } else if (flag == 2) {
            switch_run_next_block(node, n, k);
          } else {
            scrst_drop(3);
            command_result = 0;
            finish_node();
          }
          return true;
        }
        default:
          evaluate_node_args();
          return true;
      }
    }
    if (kind == tyMath && (id == 20 || id == 21)) {
      const bool decided = id == 20 ? scrst_peek(0) == 0 : scrst_peek(0) != 0;
      if (decided) {
        command_result = id == 20 ? 0 : 1;
        scrst_drop(n);
        finish_node();
      } else {
        evaluate_node_args();
      }
      return true;
    }
    evaluate_node_args();
    return true;
  }

  // Every argument is evaluated.
  switch (kind) {
    case tyMath:
      scrst_drop(k);
      script_math(id, scrst.top, k);
      if (F->state != stabort) finish_node();
      return true;
    case tyFunction: {
      scrst_drop(k);
      command_args = scrst.top;
      command_argc = k;
      F->state = stdone;
      ScriptFrame* ran = F;
      run_builtin_command(id);
      ran->saved_result = command_result;
      return true;
    }
    case tyScript: {
      const int32_t* args = scrst.top - k;
      if (try_runscript(id, false, false, "called") == runscript_started) {
        ScriptData* s = curvm.script;
        int32_t count = k;
        if (count > s->args) count = s->args;
        if (count > s->locals) count = s->locals;
        for (int32_t i = 0; i < count; ++i) heap[curvm.frame->frames[0] + i] = args[i];
        scrst_drop(k);
      } else {
        scrst_drop(k);
        finish_node();
      }
      return true;
    }
    case tyFlow:
      break;
    default:
      scripterr_filtered("Script data or script interpreter state is corrupt: illegal kind " +
                             std::to_string(kind) + " " + std::to_string(id) + " at " +
                             std::to_string(node) + " in " + scriptname(F->id),
                         serrCorrupt);
      killallscripts();
      return false;
  }

  switch (id) {
    case flowwhile:
      if (n != 2) {
        loop_bounds_error("while fell out of bounds, landed on " + std::to_string(n));
        return false;
      }
      if (interpreter_interrupt_check()) return true;
      scrst_drop(2);
      F->curargn = 0;
      return true;
    case flowfor: {
      if (n != 5) {
        loop_bounds_error("for fell out of bounds, landed on " + std::to_string(n));
        return false;
      }
      if (interpreter_interrupt_check()) return true;
      scrst_drop(1);
      const int32_t ref = scrst_peek(3), step = scrst_peek(0);
      const int32_t v = read_script_var(ref);
      if (F->state == stabort) return true;
      write_script_var(ref, int32_t(uint32_t(v) + uint32_t(step)));
      F->curargn = 4;
      return true;
    }
    case flowreturn:
      F->ret = scrst_pop();
      finish_node();
      return true;
    case flowbreak: {
      const int32_t levels = scrst_pop();
      if (levels <= 0) {
        scripterr_filtered("break(" + std::to_string(levels) + ") is illegal", serrBadOp);
        F->state = stdone;
        return true;
      }
      unwind_loops(levels);
      if (F->state == stevaluating &&
          (is_flow(F->ptr, flowfor) || is_flow(F->ptr, flowwhile))) {
        command_result = 0;
        scrst_drop(F->curargn);
        finish_node();
      }
      return true;
    }
    case flowcontinue: {
      if (interpreter_interrupt_check()) return true;
      const int32_t levels = scrst_pop();
      if (levels <= 0) {
        scripterr_filtered("continue(" + std::to_string(levels) + ") is illegal", serrBadOp);
        F->state = stdone;
        return true;
      }
      unwind_loops(levels);
      if (F->state == streturn) {
        scripterr_filtered("continue used outside of a do(), script will be exited", serrBadOp);
      } else if (is_flow(F->ptr, flowswitch)) {
        scrst_set(1, 2);
      } else if (!is_flow(F->ptr, flowfor) && !is_flow(F->ptr, flowwhile)) {
        scrst_drop(1);
        F->curargn--;
      }
      return true;
    }
    case flowexit:
      setstackposition(scrst, F->stackbase < 0 ? 0 : F->stackbase);
      F->state = streturn;
      return true;
    case flowexitreturn:
      F->ret = scrst_pop();
      setstackposition(scrst, F->stackbase < 0 ? 0 : F->stackbase);
      F->state = streturn;
      return true;
    case flowswitch:
      scrst_drop(3);
      command_result = 0;
      finish_node();
      return true;
    default:
      command_result = 0;
      scrst_drop(k);
      finish_node();
      return true;
  }
}

}  // namespace

int32_t read_script_var(int32_t reference) {
  if (reference >= 0) {
    if (reference <= 50000) return global_variables[size_t(reference)];
    scripterr_filtered("Cannot read global " + std::to_string(reference) + ". Out of range",
                       serrBadOp);
    return 0;
  }
  ScriptFrame* f = curvm.frame;
  if (!f) return 0;
  if (reference >= -256) {
    const int32_t i = -1 - reference;
    if (i < f->scr->locals) return heap[f->frames[0] + i];
  } else {
    const int32_t r = -1 - reference;
    const int32_t level = r / 256;
    if (level <= f->scr->nesting_depth && level <= 4 && f->frames[level] + r % 256 <= script_heap_size)
      return heap[f->frames[level] + r % 256];
  }
  corrupt_stop("Script data is corrupt: illegal variable reference " + std::to_string(reference));
  return 0;
}

void write_script_var(int32_t reference, int32_t value) {
  if (reference >= 0) {
    if (reference <= 50000) {
      global_variables[size_t(reference)] = value;
      return;
    }
    scripterr_filtered("Cannot write global " + std::to_string(reference) + ". Out of range",
                       serrBadOp);
    return;
  }
  ScriptFrame* f = curvm.frame;
  if (!f) return;
  if (reference >= -256) {
    const int32_t i = -1 - reference;
    if (i < f->scr->locals) {
      heap[f->frames[0] + i] = value;
      return;
    }
  } else {
    const int32_t r = -1 - reference;
    const int32_t level = r / 256;
    if (level <= f->scr->nesting_depth && level <= 4 &&
        f->frames[level] + r % 256 <= script_heap_size) {
      heap[f->frames[level] + r % 256] = value;
      return;
    }
  }
  corrupt_stop("Script data is corrupt: illegal variable reference " + std::to_string(reference));
}

bool step_script() {
  refresh();
  if (!F) return false;
  if (F->state < 0) {
    showerror_at("illegally suspended script", false, false);
    F->state = -F->state;
    return false;
  }
  if (F->state == stnone) {
    showerror_at("script became stateless", false, false);
    return false;
  }
  if (F->state == stwait) return false;

  interpreter_active = true;
  log_script_resumed();
  interrupt_checks_start();
  bool result = false;
  for (;;) {
    refresh();
    if (!F) break;
    switch (F->state) {
      case stwait:
        if (curvm.inst) {
          curvm.inst->curkind = code[current_node];
          curvm.inst->curvalue = code[current_node + 1];
          curvm.inst->curargc = code[current_node + 2];
        }
        goto done;
      case ststart:
        start_script_body();
        continue;
      case stdone:
        finish_node();
        continue;
      case stevaluating:
        if (!evaluating_rule()) goto done;
        continue;
      case streturn:
        if (script_return()) {
          result = true;
          goto done;
        }
        continue;
      case stlogstart:
        if (curvm.inst) curvm.inst->has_run = true;
        F->state = ststart;
        start_script_body();
        continue;
      case stabort:
        killallscripts();
        goto done;
      default:
        // Stopped, or a state no step sets.
        goto done;
    }
  }
done:
  interpreter_active = false;
  refresh();
  return result;
}

void execute_script_fibres(std::vector<ScriptFibre*>&) {
  if (!curvm.inst) return;
  bool again = false;
  for (;;) {
    if (curvm.inst->waiting) {
      check_script_wait();
      if (curvm.inst->waiting) return;
    }
    if (step_script()) {
      if (!curvm.inst) return;
      if (!curvm.inst->waiting && preference_bit(33)) again = true;
      continue;
    }
    if (!curvm.inst) return;
    if (!curvm.inst->waiting) {
      scripterr_filtered("EXECUTE_SCRIPT_FIBRES: Fibre stopped but not waiting", serrBug);
      return;
    }
    if (!again) return;
    again = false;
  }
}
