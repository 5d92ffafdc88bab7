// The step loop of the interpreter. Leaves and operators are evaluated
// inline by evaluate_node_args; the loop itself only decides flow, runs
// commands and calls scripts.
#include "script/interpreter.h"

#include <string>
#include <vector>

#include "backends/interrupt.h"
#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_script.h"
#include "script/command_table.h"
#include "script/fibres.h"
#include "script/needs_debug.h"
#include "script/script_cache.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_profiling.h"
#include "script/script_stack.h"
#include "script/script_wait.h"
#include "script/straight_code.h"

// The script debugger's check points cost one test of its flags word per
// step. The benchmarks build the interpreter once more without them
// (QUENDARO_NO_BREAKPOINT_CHECKS) to measure that cost; the player never is.
#ifndef QUENDARO_NO_BREAKPOINT_CHECKS
#define QND_DEBUGGER_BITS(bits) (script_debugger_flags & (bits))
#else
#define QND_DEBUGGER_BITS(bits) false
#endif

namespace {

// The frame and code being stepped; refreshed whenever the top level changes.
ScriptFrame* F = nullptr;
const int32_t* code = nullptr;

inline void refresh() {
  F = curvm.frame;
  code = F ? F->code : nullptr;
}

const std::string called_trigger = "called";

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

// do, then and else: the nodes whose arguments are statements.
inline bool is_block(int32_t node) {
  return code[node] == tyFlow && (code[node + 1] == flowdo || code[node + 1] == flowthen || code[node + 1] == flowelse);
}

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
          // Stepping: an operator statement of a block is a place of its
          // own, so the node check point sees it before it is evaluated.
          if (kind == tyMath && QND_DEBUGGER_BITS(8) && is_block(node)) [[unlikely]] return;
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

// A for loop's counter against its end: leaves the loop or runs the body.
void for_test() {
  const int32_t end = scrst_peek(1), step = scrst_peek(0);
  const int32_t v = read_script_var(scrst_peek(3));
  if (F->state == stabort) return;
  if ((step > 0 && v > end) || (step < 0 && v < end)) {
    scrst_drop(4);
    command_result = 0;
    finish_node();
  } else {
    evaluate_node_args();
  }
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
            for_test();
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
      if (try_runscript(id, false, false, called_trigger) == runscript_started) {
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
      if (QND_DEBUGGER_BITS(64)) {
        // The loop check point, then the test at once: the node check point
        // stops at the loop's head only on entering it.
        ScriptFrame* const stepped = F;
        breakpoint_check(5);
        refresh();
        if (F == stepped && F->state == stevaluating && F->curargn == 4) for_test();
      }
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


// ---- The fast path ---------------------------------------------------------------------
//
// The same machine as evaluating_rule and evaluate_node_args above, with the
// frame's position, argument number and nesting, the value stack's top and
// command_result held in locals while nothing outside the interpreter runs.
// Before anything that can report, run a command, call a script or change
// the script stack, the locals are written back, and read again after it:
// every other piece of code sees exactly the state the plain machine leaves.
// What the plain machine hands back to the step loop between two decisions
// (a pause) is only taken on here while the frame stays current and keeps
// evaluating; everything else returns to the step loop.
//
// The frequent operators are computed here; the rare ones, and every case
// that would report, go through script_math and the variable accessors.

// Evaluates a node that the loader marked straight (see script_data.h):
// the same value and the same variable writes, in the same order, as
// stepping through it node by node. Nothing in such a subtree can report,
// wait or call out, so no step state needs to exist while it runs.
//
// A subtree marked straight_checked also holds readers (readglobal,
// stringlength) whose argument check is made here. When one fails, the
// evaluator gives up: try_straight puts back every variable it wrote, and
// the subtree is stepped through as usual, so that the command runs and
// reports exactly where it would have. Nothing else changes meanwhile, so
// stepping it again gives the same values.
struct StraightWrite {
  int32_t* at;
  int32_t old;
};
std::vector<StraightWrite> straight_writes;   // grows to the most writes of one subtree
bool straight_gave_up = false;

template <bool Checked>
int32_t eval_straight(const int32_t* c, int32_t node, int32_t* frame_heap, int32_t* globals) {
  const int32_t kind = c[node], id = c[node + 1], argc = c[node + 2];
  const int32_t* const args = c + node + 3;
  auto arg = [&](int32_t i) -> int32_t {
    const int32_t a = args[i];
    switch (c[a]) {
      case tyNumber: return c[a + 1];
      case tyLocal: return script_locals[c[a + 1]];
      case tyGlobal: return globals[c[a + 1]];
      default: return eval_straight<Checked>(c, a, frame_heap, globals);
    }
  };
  if (kind == tyFunction) {
    // readglobal (114) or stringlength (216), as their commands compute them.
    const int32_t x = arg(0);
    for (int32_t i = 1; i < argc; ++i) arg(i);
    if (!command_profiling) {
      if (id == 114) {
        if (x >= 0 && x < global_variables_count) return globals[x];
      } else if (uint32_t(x) < uint32_t(plotstrings_count)) {
        return int32_t(plotstrings[size_t(x)].text.size());
      }
    }
    straight_gave_up = true;
    return 0;
  }
  if (kind == tyFlow) {
    if (id == flowif) {
      if (arg(0) != 0) arg(1);
      else arg(2);
      return 0;
    }
    for (int32_t i = 0; i < argc; ++i) arg(i);
    return 0;
  }
  if (id == 20 || id == 21) {
    const int32_t a0 = arg(0);
    if (id == 20 ? a0 == 0 : a0 != 0) return id == 21;
    return arg(1) != 0;
  }
  const int32_t a0 = argc > 0 ? arg(0) : 0;
  const int32_t a1 = argc > 1 ? arg(1) : 0;
  for (int32_t i = 2; i < argc; ++i) arg(i);
  // The variable operators' reference is a constant the loader checked.
  auto var = [&]() -> int32_t& {
    int32_t& at = uint32_t(a0) <= 50000u ? globals[a0] : frame_heap[-1 - a0];
    if constexpr (Checked) straight_writes.push_back({&at, at});
    return at;
  };
  switch (id) {
    case 2: return a1 == -1 ? 0 : a0 % a1;
    case 3: return a1 == -1 ? int32_t(0u - uint32_t(a0)) : a0 / a1;
    case 4: return int32_t(uint32_t(a0) * uint32_t(a1));
    case 5: return int32_t(uint32_t(a0) - uint32_t(a1));
    case 6: return int32_t(uint32_t(a0) + uint32_t(a1));
    case 7: return a0 ^ a1;
    case 8: return a0 | a1;
    case 9: return a0 & a1;
    case 10: return a0 == a1;
    case 11: return a0 != a1;
    case 12: return a0 < a1;
    case 13: return a0 > a1;
    case 14: return a0 <= a1;
    case 15: return a0 >= a1;
    case 16: var() = a1; return a1;
    case 17: {
      int32_t& at = var();
      return at = int32_t(uint32_t(at) + uint32_t(a1));
    }
    case 18: {
      int32_t& at = var();
      return at = int32_t(uint32_t(at) - uint32_t(a1));
    }
    case 19: return a0 == 0;
    case 22: return (a0 != 0) != (a1 != 0);
    case 23: return a0 < 0 ? int32_t(0u - uint32_t(a0)) : a0;
    default: return a0 < 0 ? -1 : a0 > 0 ? 1 : 0;   // 24, the last one marked
  }
}

// The flat form of the running frame's script (see load_frame).
const int32_t* flat_code_at = nullptr;
const StraightStep* flat_code = nullptr;

// A straight node without checked readers: its flat form where the loader
// wrote one, else the tree walk.
__attribute__((always_inline)) inline int32_t plain_straight_value(const int32_t* c, int32_t node,
                                                                   int32_t* frame_heap, int32_t* globals) {
  const int32_t at = flat_code_at[node];
  if (at >= 0) {
    StraightUnchecked none;
    int32_t value = 0;
    run_straight_code(flat_code + at, script_locals, globals, none, value);
    return value;
  }
  return eval_straight<false>(c, node, frame_heap, globals);
}

// The checks of the readers in a flat subtree, as eval_straight<true> makes
// them, noting every variable written.
struct StraightChecks {
  void wrote(int32_t* at) { straight_writes.push_back({at, *at}); }
  bool read_global(int32_t x, int32_t& value) {
    if (x < 0 || x >= global_variables_count) return false;
    value = global_variables[size_t(x)];
    return true;
  }
  bool string_length(int32_t x, int32_t& value) {
    if (uint32_t(x) >= uint32_t(plotstrings_count)) return false;
    value = int32_t(plotstrings[size_t(x)].text.size());
    return true;
  }
  // Subtrees with calls never hold checked readers.
  bool calls_ready(const StraightStep*, int32_t) { return false; }
  int32_t call(int32_t, int32_t, const int32_t*, int32_t) { return 0; }
};

// A straight node with checked readers: its value; false, with every
// variable as it was, when a reader's check fails.
[[gnu::noinline]] bool try_checked_straight(const int32_t* c, int32_t node, int32_t* frame_heap,
                                            int32_t* globals, int32_t& value) {
  // Profiled commands are never inlined: the readers give up at once.
  if (command_profiling) return false;
  straight_writes.clear();
  const int32_t at = flat_code_at[node];
  if (at >= 0) {
    StraightChecks checks;
    if (run_straight_code(flat_code + at, script_locals, globals, checks, value)) return true;
  } else {
    straight_gave_up = false;
    const int32_t v = eval_straight<true>(c, node, frame_heap, globals);
    if (!straight_gave_up) {
      value = v;
      return true;
    }
  }
  for (auto w = straight_writes.rbegin(); w != straight_writes.rend(); ++w) *w->at = w->old;
  return false;
}

// The statements of a script marked straight_body, in order: the value of
// the last return run (0 without one) is the script's result. Its locals
// are script_locals, its flat form the current one.
int32_t run_straight_body(const ScriptData& s, int32_t* frame_heap, int32_t* globals) {
  if (s.straight_body_code >= 0) {
    StraightUnchecked none;
    int32_t value = 0;
    run_straight_code(s.straight_code.data() + s.straight_body_code, script_locals, globals, none, value);
    return value;
  }
  const int32_t* const c = s.code.data();
  int32_t ret = 0;
  const int32_t count = c[2];
  for (int32_t i = 0; i < count; ++i) {
    const int32_t statement = c[3 + i];
    const int32_t kind = c[statement];
    if (kind == tyNumber || kind == tyLocal || kind == tyGlobal) continue;
    if (kind == tyFlow && c[statement + 1] == flowreturn) {
      const int32_t a = c[statement + 3];
      switch (c[a]) {
        case tyNumber: ret = c[a + 1]; break;
        case tyLocal: ret = script_locals[c[a + 1]]; break;
        case tyGlobal: ret = globals[c[a + 1]]; break;
        default: ret = plain_straight_value(c, a, frame_heap, globals);
      }
      continue;
    }
    plain_straight_value(c, statement, frame_heap, globals);
  }
  return ret;
}

// The loaded script that runscript would start for id, without loading
// anything; nullptr when it would have to load or report.
inline ScriptData* loaded_script(int32_t id) {
  ScriptData* s = script_cache[uint32_t(id) % script_cache_buckets];
  while (s && s->id != id) s = s->next;
  return s && s->code_loaded ? s : nullptr;
}

// Calls in a flat subtree. Before it starts, every callee must be a loaded
// straight_body script that the next level can hold, with nothing watching
// (profilers, the script log, a debugger step) and no purge of the script
// cache due on its return; then each call has exactly the effects that
// starting, running and returning from the callee have, without a frame of
// its own: it leaves no trace on the levels above the caller, which the
// return clears anyway.
struct StraightCallChecks {
  void wrote(int32_t*) {}
  bool read_global(int32_t, int32_t&) { return false; }
  bool string_length(int32_t, int32_t&) { return false; }
  bool calls_ready(const StraightStep* ids, int32_t count) {
    if (script_profiling || command_profiling || script_logging || QND_DEBUGGER_BITS(8 | 64)) return false;
    if (!curvm.inst || nowscript < 0 || nowscript + 1 >= max_script_levels) return false;
    if (unused_script_memory > script_cache_budget) return false;
    const int32_t base = scrat[nowscript].heapend;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t id = ids[i].op;
      if (id <= 0 || id >= 16384) return false;   // trigger ids translate, and may report
      ScriptData* s = loaded_script(id);
      if (!s || !s->straight_body || s->parent != 0 || base + s->locals > script_heap_size) return false;
      if (i < kept) callee[i] = s;
    }
    return true;
  }
  // Nothing the calls do purges the cache: the callees found stay found.
  static constexpr int32_t kept = 8;
  ScriptData* callee[kept];
#if defined(__GNUC__) && !defined(__clang__)
  [[gnu::optimize("no-tree-loop-distribute-patterns")]]
#endif
  int32_t call(int32_t id, int32_t site, const int32_t* args, int32_t argc) {
    ScriptData& s = site < kept ? *callee[site] : *loaded_script(id);
    // As runscript: the caller notes the call node, the callee its use.
    ScriptInst& caller = *curvm.inst;
    caller.curkind = tyScript;
    caller.curvalue = id;
    caller.curargc = argc;
    s.last_use = ++script_use_counter;
    reference_script(s);
    int32_t* const locals = heap + scrat[nowscript].heapend;
    int32_t count = argc;
    if (count > s.args) count = s.args;
    if (count > s.locals) count = s.locals;
    // The arguments, then the other locals cleared, word by word: these are
    // a few words, which a library call would cost more than.
    int32_t i = 0;
    for (; i < count; ++i) locals[i] = args[i];
    for (; i < s.locals; ++i) locals[i] = 0;
    int32_t value = 0;
    if (s.straight_body_code >= 0) {
      StraightUnchecked none;
      run_straight_code(s.straight_code.data() + s.straight_body_code, locals, global_variables.data(), none,
                        value);
    } else {
      int32_t* const caller_locals = script_locals;
      const int32_t* const caller_code_at = flat_code_at;
      const StraightStep* const caller_code = flat_code;
      script_locals = locals;
      flat_code_at = s.straight_code_at.data();
      flat_code = s.straight_code.data();
      value = run_straight_body(s, locals, global_variables.data());
      script_locals = caller_locals;
      flat_code_at = caller_code_at;
      flat_code = caller_code;
    }
    // As script_return.
    s.last_use = ++script_use_counter;
    forget_logged_script(&scriptinsts[nowscript + 1]);
    dereference_script(s);
    return value;
  }
};

// A straight node with calls: its value; false, before anything ran, when
// a callee may not run in one go.
[[gnu::noinline]] bool try_calls_straight(int32_t node, int32_t* globals, int32_t& value) {
  const int32_t at = flat_code_at[node];
  if (at < 0) return false;
  StraightCallChecks calls;
  return run_straight_code(flat_code + at, script_locals, globals, calls, value);
}

// A straight node's value; false, with every variable as it was, when a
// checked reader in it would report or a callee may not run in one go.
__attribute__((always_inline)) inline bool try_straight(const int32_t* c, int32_t node, uint8_t height,
                                                        int32_t* frame_heap, int32_t* globals,
                                                        int32_t& value) {
  if (!(height & (straight_checked | straight_calls))) {
    value = plain_straight_value(c, node, frame_heap, globals);
    return true;
  }
  if (height & straight_calls) return try_calls_straight(node, globals, value);
  return try_checked_straight(c, node, frame_heap, globals, value);
}

// A for loop whose body is a flat subtree, as the step loop runs it from
// the end of the body: the check point or the interrupt poll due hands the
// loop back (a pause); else the counter steps, and past the end the loop
// is finished.
struct StraightForLoop {
  static constexpr bool loops = true;
  int32_t* var;
  int32_t step, end;
  bool checked = false;   // the body holds checked readers
  bool finished = false;
  bool ran = false;    // the body ran to its end at least once
  int32_t last = 0;    // its value then
  bool again(int32_t value) {
    last = value;
    ran = true;
    if (QND_DEBUGGER_BITS(8 | 64) || interrupt_check_state.calls >= 249) return false;
    interrupt_check_state.calls++;
    const int32_t v = *var = int32_t(uint32_t(*var) + uint32_t(step));
    if ((step > 0 && v > end) || (step < 0 && v < end)) {
      finished = true;
      return false;
    }
    // A checked body gives up with the writes of its own turn only.
    if (checked) straight_writes.clear();
    return true;
  }
};

// Runs a for loop's flat body (see try_straight) turn after turn; false
// when a turn gave up, with that turn's writes put back.
[[gnu::noinline]] bool run_flat_for(int32_t body, uint8_t height, int32_t* globals, StraightForLoop& loop) {
  const StraightStep* const code = flat_code + flat_code_at[body];
  int32_t value = 0;
  if (!(height & (straight_checked | straight_calls))) {
    StraightUnchecked none;
    return run_straight_code(code, script_locals, globals, none, value, loop);
  }
  if (height & straight_calls) {
    StraightCallChecks calls;
    return run_straight_code(code, script_locals, globals, calls, value, loop);
  }
  if (command_profiling) return false;
  straight_writes.clear();
  loop.checked = true;
  StraightChecks checks;
  if (run_straight_code(code, script_locals, globals, checks, value, loop)) return true;
  for (auto w = straight_writes.rbegin(); w != straight_writes.rend(); ++w) *w->at = w->old;
  return false;
}

enum class Run { step_loop, done };

// The helpers below are small and used in the one hot loop.
#define QND_INLINE __attribute__((always_inline))

// A script called from the fast path starts as the step loop would start
// it; true when it is evaluating and may go on here.
bool start_called_script() {
  refresh();
  if (!F || F->state != ststart) return false;
  start_script_body();
  return F->state == stevaluating && !QND_DEBUGGER_BITS(8 | 64);
}

// The frame f returns to its caller as the step loop would return it; true
// when the caller has its value and may go on here. A caller that was
// suspended (its fibre ended, or a new call came back) is left to the step
// loop, which reports that as the end of the step.
bool return_to_caller() {
  if (nowscript < 1 || scrat[nowscript - 1].state < 0) return false;
  refresh();
  script_return();
  if (QND_DEBUGGER_BITS(8)) breakpoint_check(2);
  refresh();
  return F && F->state == stdone && !QND_DEBUGGER_BITS(8 | 64);
}

Run run_evaluating() {
  // The frame being run; another one after a call or a return.
  ScriptFrame* f;
  const int32_t* c;
  int32_t code_size, own_locals;
  int32_t* frame_heap;
  const uint8_t* straight;
  int32_t straight_size;
  int32_t* const globals = global_variables.data();
  auto load_frame = [&]() QND_INLINE {
    f = F;
    c = code;
    code_size = f->scr->code_size;
    own_locals = f->scr->locals;
    frame_heap = heap + f->frames[0];
    straight = f->scr->straight_height.data();
    straight_size = int32_t(f->scr->straight_height.size());
    flat_code_at = f->scr->straight_code_at.data();
    flat_code = f->scr->straight_code.data();
  };
  load_frame();

  int32_t ptr, argn, depth, cr;
  int32_t* top;
  int32_t* bottom;
  int32_t* limit;
  bool moved = false;   // ptr assigned since the last write-back

  auto sync_in = [&]() QND_INLINE {
    ptr = f->ptr;
    argn = f->curargn;
    depth = f->depth;
    cr = command_result;
    top = scrst.top;
    bottom = scrst.bottom;
    limit = bottom + scrst.capacity;
    moved = false;
  };
  auto sync_out = [&]() QND_INLINE {
    f->ptr = ptr;
    f->curargn = argn;
    f->depth = depth;
    if (moved) current_node = ptr;
    command_result = cr;
    scrst.top = top;
  };
  auto push = [&](int32_t v) QND_INLINE {
    if (top < limit) {
      *top++ = v;
      return;
    }
    scrst.top = top;
    scrst_push_slow(v);
    top = scrst.top;
    bottom = scrst.bottom;
    limit = bottom + scrst.capacity;
  };
  auto pop = [&]() QND_INLINE -> int32_t { return top > bottom ? *--top : 0; };
  auto drop = [&](int32_t n) QND_INLINE {
    const int32_t d = int32_t(top - bottom);
    top -= n < d ? (n > 0 ? n : 0) : d;
  };
  auto peek = [&](int32_t from_top) QND_INLINE -> int32_t {
    return int32_t(top - bottom) > from_top ? top[-1 - from_top] : 0;
  };
  // The variable accessors, inline for the references that cannot report.
  auto read_var = [&](int32_t ref, int32_t& v) QND_INLINE {
    if (uint32_t(ref) <= 50000u) {
      v = globals[ref];
      return;
    }
    if (ref < 0 && ref >= -256 && -1 - ref < own_locals && curvm.frame == f) {
      v = frame_heap[-1 - ref];
      return;
    }
    sync_out();
    v = read_script_var(ref);
    sync_in();
  };
  auto write_var = [&](int32_t ref, int32_t v) QND_INLINE {
    if (uint32_t(ref) <= 50000u) {
      globals[ref] = v;
      return;
    }
    if (ref < 0 && ref >= -256 && -1 - ref < own_locals && curvm.frame == f) {
      frame_heap[-1 - ref] = v;
      return;
    }
    sync_out();
    write_script_var(ref, v);
    sync_in();
  };
  auto pauses = [&](int32_t node) QND_INLINE {
    const int32_t kind = c[node], id = c[node + 1];
    if (kind == tyFlow) return id == flowif || id > 6;
    return kind == tyMath && (id == 20 || id == 21);
  };
  // Operator id on its argc values at args; false when it went through
  // script_math (which may have reported or stopped the scripts).
  auto math = [&](int32_t id, const int32_t* args, int32_t argc) QND_INLINE {
    const int32_t a0 = argc > 0 ? args[0] : 0;
    const int32_t a1 = argc > 1 ? args[1] : 0;
    switch (id) {
      case 2:
        if (a1 == 0) break;
        cr = a1 == -1 ? 0 : a0 % a1;
        return;
      case 3:
        if (a1 == 0 || a1 == -1) break;
        cr = a0 / a1;
        return;
      case 4: cr = int32_t(uint32_t(a0) * uint32_t(a1)); return;
      case 5: cr = int32_t(uint32_t(a0) - uint32_t(a1)); return;
      case 6: cr = int32_t(uint32_t(a0) + uint32_t(a1)); return;
      case 7: cr = a0 ^ a1; return;
      case 8: cr = a0 | a1; return;
      case 9: cr = a0 & a1; return;
      case 10: cr = a0 == a1; return;
      case 11: cr = a0 != a1; return;
      case 12: cr = a0 < a1; return;
      case 13: cr = a0 > a1; return;
      case 14: cr = a0 <= a1; return;
      case 15: cr = a0 >= a1; return;
      case 16: write_var(a0, a1); cr = a1; return;
      case 17:
      case 18: {
        int32_t v = 0;
        read_var(a0, v);
        v = id == 17 ? int32_t(uint32_t(v) + uint32_t(a1)) : int32_t(uint32_t(v) - uint32_t(a1));
        write_var(a0, v);
        cr = v;
        return;
      }
      case 19: cr = a0 == 0; return;
      case 20:
      case 21: cr = a1 != 0; return;
      case 22: cr = (a0 != 0) != (a1 != 0); return;
      case 23: cr = a0 < 0 ? int32_t(0u - uint32_t(a0)) : a0; return;
      case 24: cr = a0 < 0 ? -1 : a0 > 0 ? 1 : 0; return;
      default: break;
    }
    sync_out();
    script_math(id, args, argc);
    sync_in();
  };
  // A node the loader marked straight that may be evaluated in one go here
  // (as entering it would not nest too deep).
  auto straight_node = [&](int32_t node) QND_INLINE {
    return node < straight_size && straight[node] != 0 &&
           depth + (straight[node] & straight_height_mask) <= code_size && curvm.frame == f;
  };
  // A leaf that evaluates without a check, or a straight node.
  auto straight_value = [&](int32_t node) QND_INLINE {
    const int32_t kind = c[node], id = c[node + 1];
    if (kind == tyNumber || kind == tyLocal) return true;
    if (kind == tyGlobal) return uint32_t(id) <= 50000u;
    return kind != tyNonlocal && straight_node(node);
  };
  auto leaf_value = [&](int32_t node) QND_INLINE -> int32_t {
    const int32_t kind = c[node], id = c[node + 1];
    if (kind == tyNumber) return id;
    if (kind == tyLocal) return script_locals[id];
    return globals[id];
  };
  // Hands the decision to the plain machine; the state it leaves is taken
  // up again at the next pause.
  auto plain_rule = [&]() QND_INLINE -> bool {
    sync_out();
    const bool go_on = evaluating_rule();
    sync_in();
    return go_on;
  };

  sync_in();
  for (;;) {
    {
      // One decision of the node whose next argument or rule is due.
      const int32_t node = ptr;
      const int32_t kind = c[node];
      const int32_t id = c[node + 1];
      const int32_t k = c[node + 2];
      const int32_t n = argn;
      if (n < k) {
        if (n == 0) goto eval_args;
        if (kind == tyFlow) {
          switch (id) {
            case flowif:
              if (n == 1) {
                if (peek(0) == 0) {
                  argn = 2;
                  push(0);
                  if (2 < k) goto eval_args;
                  goto pause;
                }
                goto eval_args;
              }
              if (n == 2) {
                drop(2);
                cr = 0;
                goto finish;
              }
              if (!plain_rule()) return Run::done;
              goto pause;
            case flowwhile:
              if (n != 1) {
                if (!plain_rule()) return Run::done;
                goto pause;
              }
              if (peek(0) == 0) {
                drop(1);
                cr = 0;
                goto finish;
              }
              if (k == 2 && straight_node(c[node + 4]) && straight_value(c[node + 3])) {
                // Condition and body straight: the loop runs here until it
                // ends or a check point or the interrupt poll is due.
                const int32_t cond = c[node + 3], body = c[node + 4];
                const bool cond_node = c[cond] != tyNumber && c[cond] != tyLocal && c[cond] != tyGlobal;
                for (;;) {
                  int32_t value;
                  if (!try_straight(c, body, straight[body], frame_heap, globals, value)) goto eval_args;
                  cr = value;
                  moved = true;
                  if (QND_DEBUGGER_BITS(8 | 64) || interrupt_check_state.calls >= 249) {
                    push(cr);
                    argn = 2;
                    goto pause;
                  }
                  interrupt_check_state.calls++;
                  int32_t v;
                  if (cond_node) {
                    if (!try_straight(c, cond, straight[cond], frame_heap, globals, v)) {
                      // As the loop's end: the condition is evaluated anew.
                      drop(1);
                      argn = 0;
                      goto eval_args;
                    }
                    cr = v;
                  } else {
                    v = leaf_value(cond);
                  }
                  if (v == 0) {
                    drop(1);
                    cr = 0;
                    argn = 1;
                    goto finish;
                  }
                  if (top > bottom) top[-1] = v;
                  else push(v);
                }
              }
              goto eval_args;
            case flowfor:
              if (n == 1 || n == 3) goto eval_args;
              if (n == 2) {
                write_var(peek(1), peek(0));
                if (f->state != stabort) goto eval_args;
                goto pause;
              }
              if (n == 4) {
                const int32_t end = peek(1), step = peek(0);
                int32_t v = 0;
                const int32_t ref = peek(3);
                read_var(ref, v);
                if (f->state == stabort) goto pause;
                if ((step > 0 && v > end) || (step < 0 && v < end)) {
                  drop(4);
                  cr = 0;
                  goto finish;
                }
                int32_t* const var = uint32_t(ref) <= 50000u ? globals + ref
                                     : ref < 0 && ref >= -256 && -1 - ref < own_locals ? frame_heap - 1 - ref
                                                                                        : nullptr;
                if (k == 5 && var && straight_node(c[node + 7]) && top - bottom >= 4) {
                  // A straight body: the loop runs here until it ends or a
                  // check point or the interrupt poll is due.
                  const int32_t body = c[node + 7];
                  const uint8_t height = straight[body];
                  if (flat_code_at[body] >= 0) {
                    // The same loop inside the flat form's runner.
                    StraightForLoop loop{var, step, end};
                    const bool whole = run_flat_for(body, height, globals, loop);
                    if (loop.ran) {
                      cr = loop.last;
                      moved = true;
                    }
                    if (!whole) goto eval_args;
                    if (loop.finished) {
                      drop(4);
                      cr = 0;
                      argn = 4;
                      goto finish;
                    }
                    push(cr);
                    argn = 5;
                    goto pause;
                  }
                  for (;;) {
                    int32_t value;
                    if (!try_straight(c, body, height, frame_heap, globals, value)) goto eval_args;
                    cr = value;
                    moved = true;
                    if (QND_DEBUGGER_BITS(8 | 64) || interrupt_check_state.calls >= 249) {
                      push(cr);
                      argn = 5;
                      goto pause;
                    }
                    interrupt_check_state.calls++;
                    v = *var = int32_t(uint32_t(*var) + uint32_t(step));
                    if ((step > 0 && v > end) || (step < 0 && v < end)) {
                      drop(4);
                      cr = 0;
                      argn = 4;
                      goto finish;
                    }
                  }
                }
                goto eval_args;
              }
              if (!plain_rule()) return Run::done;
              goto pause;
            case flowswitch:
              if (!plain_rule()) return Run::done;
              goto pause;
            default:
              goto eval_args;
          }
        }
        if (kind == tyMath && (id == 20 || id == 21)) {
          const bool decided = id == 20 ? peek(0) == 0 : peek(0) != 0;
          if (!decided) goto eval_args;
          cr = id == 20 ? 0 : 1;
          drop(n);
          goto finish;
        }
        goto eval_args;
      }

      // Every argument is evaluated.
      switch (kind) {
        case tyMath:
          drop(k);
          math(id, top, k);
          if (f->state != stabort) goto finish;
          goto pause;
        case tyFunction: {
          drop(k);
          sync_out();
          command_args = top;
          command_argc = k;
          f->state = stdone;
          run_builtin_command(id);
          f->saved_result = command_result;
          sync_in();
          goto pause;
        }
        case tyScript: {
          // As evaluating_rule calls a script; the callee then starts and
          // runs here.
          sync_out();
          if (try_runscript(id, false, false, called_trigger) == runscript_started) {
            const int32_t* const args = top - k;
            ScriptData* const s = curvm.script;
            int32_t count = k;
            if (count > s->args) count = s->args;
            if (count > s->locals) count = s->locals;
            int32_t* const locals = heap + curvm.frame->frames[0];
            for (int32_t i = 0; i < count; ++i) locals[i] = args[i];
            scrst_drop(k);
            if (!start_called_script()) return Run::step_loop;
            load_frame();
            if (s->straight_body && !script_profiling && !command_profiling) {
              // Nothing in the callee can report, wait or call out: its
              // statements give the values and writes stepping would.
              f->ret = run_straight_body(*s, frame_heap, globals);
              f->state = streturn;
              if (!return_to_caller()) return Run::step_loop;
              load_frame();
              sync_in();
              goto finish;
            }
            sync_in();
            continue;
          }
          scrst_drop(k);
          sync_in();
          goto finish;
        }
        case tyFlow:
          break;
        default:
          // Corrupt kinds.
          if (!plain_rule()) return Run::done;
          goto pause;
      }
      switch (id) {
        case flowwhile:
        case flowfor: {
          if (n != (id == flowfor ? 5 : 2)) {
            if (!plain_rule()) return Run::done;
            goto pause;
          }
          // interpreter_interrupt_check only counts until its 250th call.
          // Unless it polled, nothing ran since the last pause, and the
          // loop's next decision is taken here.
          bool polled = false;
          if (interrupt_check_state.calls < 249) {
            interrupt_check_state.calls++;
          } else {
            sync_out();
            const bool interrupted = interpreter_interrupt_check();
            sync_in();
            if (interrupted) goto pause;
            polled = true;
          }
          if (id == flowwhile) {
            drop(2);
            argn = 0;
            if (!polled) goto eval_args;
            goto pause;
          } else {
            drop(1);
            const int32_t ref = peek(3), step = peek(0);
            int32_t* const var = uint32_t(ref) <= 50000u ? globals + ref
                                 : ref < 0 && ref >= -256 && -1 - ref < own_locals && curvm.frame == f
                                     ? frame_heap - 1 - ref
                                     : nullptr;
            if (!polled && var && k == 5 && top - bottom >= 4 && !straight_node(c[node + 7])) {
              // The step, then the test of the counter against the end.
              const int32_t v = *var = int32_t(uint32_t(*var) + uint32_t(step));
              const int32_t end = peek(1);
              argn = 4;
              if ((step > 0 && v > end) || (step < 0 && v < end)) {
                drop(4);
                cr = 0;
                goto finish;
              }
              goto eval_args;
            }
            int32_t v = 0;
            read_var(ref, v);
            if (f->state == stabort) goto pause;
            write_var(ref, int32_t(uint32_t(v) + uint32_t(step)));
            argn = 4;
            goto pause;
          }
        }
        case flowreturn:
          f->ret = pop();
          goto finish;
        case flowbreak:
        case flowcontinue:
        case flowexit:
        case flowexitreturn:
        case flowswitch:
          if (!plain_rule()) return Run::done;
          goto pause;
        default:
          cr = 0;
          drop(k);
          goto finish;
      }
    }

  finish:
    // finish_node: the value goes up as an argument of the parent.
    if (--depth < 0) {
      f->state = streturn;
      goto pause;
    }
    {
      const int32_t n = pop();
      const int32_t parent = pop();
      ptr = parent;
      moved = true;
      argn = n + 1;
      push(cr);
      // What the parent's next decision would do, where nothing can run
      // in between: more arguments, an operator whose arguments are all in
      // (evaluate_node_args applies it) or a finished block.
      const int32_t k = c[ptr + 2];
      if (argn >= k && c[ptr] == tyFlow && c[ptr + 1] == flowdo) {
        cr = 0;
        drop(k);
        goto finish;
      }
      if (argn < k ? pauses(ptr) : c[ptr] != tyMath) {
        f->state = stevaluating;
        goto pause;
      }
    }

  eval_args:
    // evaluate_node_args.
    f->state = stevaluating;
    {
      bool check_pause = false;
      for (;;) {
        const int32_t node = ptr;
        const int32_t argc = c[node + 2];
        if (argn < argc) {
          if (check_pause && pauses(node)) break;
          const int32_t arg = c[node + 3 + argn];
          const int32_t kind = c[arg];
          const int32_t id = c[arg + 1];
          switch (kind) {
            case tyNumber: push(id); break;
            case tyLocal: push(script_locals[id]); break;
            case tyGlobal:
              if (uint32_t(id) > 50000) {
                sync_out();
                corrupt_stop("Illegal global variable id " + std::to_string(uint32_t(id)));
                return Run::step_loop;
              }
              push(globals[id]);
              break;
            case tyNonlocal: {
              const int32_t at = nonlocal_index(id);
              if (at < 0) {
                sync_out();
                corrupt_stop("Script data is corrupt: illegal nonlocal variable " + std::to_string(id));
                return Run::step_loop;
              }
              push(heap[at]);
              break;
            }
            default:
              if (kind <= 0) {
                sync_out();
                corrupt_stop("Illegal statement type " + std::to_string(kind));
                return Run::step_loop;
              }
              int32_t value;
              if (straight_node(arg) && try_straight(c, arg, straight[arg], frame_heap, globals, value)) {
                // As entering the node, stepping through it and handing its value up.
                cr = value;
                push(cr);
                moved = true;
                argn++;
                check_pause = true;
                continue;
              }
              // enter_node
              push(ptr);
              push(argn);
              if (++depth > code_size) {
                sync_out();
                corrupt_stop("Script data is corrupt: nodes nest deeper than the code of " +
                             scriptname(f->id) + " is long");
                return Run::step_loop;
              }
              ptr = arg;
              moved = true;
              argn = 0;
              cr = 0;
              if (c[arg + 2] == 0) goto pause;
              check_pause = false;
              continue;
          }
          argn++;
          check_pause = true;
          continue;
        }
        if (c[node] != tyMath) break;
        drop(argc);
        math(c[node + 1], top, argc);
        if (f->state == stabort) break;
        // finish_node_value
        if (--depth < 0) {
          f->state = streturn;
          break;
        }
        const int32_t n = pop();
        const int32_t parent = pop();
        ptr = parent;
        moved = true;
        argn = n + 1;
        push(cr);
        check_pause = true;
      }
    }

  pause:
    // Where the plain machine returns to the step loop. A debugger step
    // set meanwhile (a command opened the debugger) hands the rest to the
    // step loop, whose check points this path does not have.
    if (QND_DEBUGGER_BITS(8 | 64)) [[unlikely]] {
      sync_out();
      return Run::step_loop;
    }
    if (curvm.frame != f) {
      sync_out();
      return Run::step_loop;
    }
    if (f->state == stdone) goto finish;
    if (f->state != stevaluating) {
      sync_out();
      if (f->state != streturn || !return_to_caller()) return Run::step_loop;
      load_frame();
      sync_in();
      goto finish;
    }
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
  script_timing_resume();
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
        if (QND_DEBUGGER_BITS(8 | 64)) [[unlikely]] {
          // Stepping in the debugger: the plain machine, with the node
          // check point before each decision.
          if (script_debugger_flags & 8) {
            breakpoint_check(1);
            refresh();
            if (!F || F->state != stevaluating) continue;
          }
          if (!evaluating_rule()) goto done;
          continue;
        }
        if (run_evaluating() == Run::done) goto done;
        continue;
      case streturn:
        if (script_return()) {
          result = true;
          goto done;
        }
        if (QND_DEBUGGER_BITS(8)) breakpoint_check(2);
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
  if (script_profiling) script_timing_stop();
  interpreter_active = false;
  refresh();
  return result;
}

void execute_script_fibres(std::vector<ScriptFibre*>&) {
  // A run of one report repeated in this tick ends with the tick.
  struct RepeatsAtTheEnd {
    ~RepeatsAtTheEnd() { log_script_error_repeats(); }
  } repeats;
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
