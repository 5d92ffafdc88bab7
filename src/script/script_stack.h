// Running scripts: one stack of up to 128 levels, each a ScriptInst and a
// frame; the script heap that holds every level's locals; the value stack
// shared by all levels; starting, returning and stopping scripts.
#pragma once
#include <cstdint>
#include <string>

#include "core/intstack.h"
#include "script/script_data.h"

struct ScriptFibre;

constexpr int32_t max_script_levels = 128;
constexpr int32_t script_heap_size = 8192;   // the last usable heap index

// Frame state codes.
enum ScriptState : int32_t {
  stnone = 0,
  stwait = 1,
  ststart = 2,
  stdone = 3,
  streturn_wait = 4,   // evaluating
  streturn = 6,
  stlogstart = 7,
  stabort = 8,
  ststop = 9,
};
constexpr int32_t stevaluating = streturn_wait;

struct ScriptInst {
  ScriptData* scr = nullptr;
  int32_t waiting = 0;
  int32_t waitarg = 0;
  int32_t waitarg2 = 0;
  bool started_logged = false;
  bool has_run = false;
  int32_t id = 0;
  ScriptFibre* fibre = nullptr;
  ScriptInst* calledby = nullptr;
  int32_t curkind = -1;
  int32_t curvalue = -1;
  int32_t curargc = -1;
};

struct ScriptFrame {
  ScriptData* scr = nullptr;
  const int32_t* code = nullptr;
  int32_t frames[5] = {};   // heap bases: own locals, then nesting levels 1 to 4
  int32_t heapend = 0;
  int32_t stackbase = -1;   // the stack mark
  int32_t state = 0;
  int32_t ptr = 0;          // the current node
  int32_t ret = 0;
  int32_t curargn = 0;
  int32_t depth = 0;        // nesting
  int32_t id = 0;
  int32_t saved_result = 0;
};

extern ScriptInst scriptinsts[max_script_levels];
extern ScriptFrame scrat[max_script_levels];
// Index of the top level; -1 when no script runs.
extern int32_t nowscript;
extern int32_t heap[script_heap_size + 1];
extern ValueStack scrst;

struct QLVMState {
  ScriptFibre* fibre = nullptr;
  ScriptData* script = nullptr;
  ScriptFrame* frame = nullptr;
  ScriptInst* inst = nullptr;
  int32_t level = -1;
  void set_cur_script();
};
extern QLVMState curvm;

extern int32_t* script_locals;     // heap at the current frame's base
extern int32_t current_node;
extern int32_t command_result;
extern int32_t* command_args;
extern int32_t command_argc;
// The return value of the last script that ended its fibre (the tools show it).
extern int32_t last_fibre_return_value;

// Statuses of runscript and trigger_script.
constexpr int32_t runscript_failed = 0;
constexpr int32_t runscript_started = 1;
constexpr int32_t runscript_none = 2;
constexpr int32_t runscript_double = 3;

// Notes the node the current script stands on (kind, id, argument count) in
// its ScriptInst, for error reports and the debugger.
void record_current_node();
int32_t runscript(int32_t id, bool newcall, bool double_trigger_check, const std::string& trigger);
int32_t try_runscript(int32_t id, bool newcall, bool double_trigger_check,
                      const std::string& trigger);
// nullptr on success, else what went wrong.
const char* setup_script_frame(int32_t level, ScriptData& script);
bool script_return();
void killallscripts();
void killscriptthread();
void set_script_arg(int32_t index, int32_t value);
void setstackposition(ValueStack& stack, int32_t position);

// Value-stack helpers.
inline int32_t scrst_depth() { return int32_t(scrst.top - scrst.bottom); }
void scrst_push_slow(int32_t value);
inline void scrst_push(int32_t value) {
  if (scrst_depth() < scrst.capacity) *scrst.top++ = value;
  else scrst_push_slow(value);
}
// Drops up to n values (never below the bottom).
inline void scrst_drop(int32_t n) {
  const int32_t d = scrst_depth();
  scrst.top -= n < d ? (n > 0 ? n : 0) : d;
}
inline int32_t scrst_pop() { return scrst_depth() > 0 ? *--scrst.top : 0; }
inline int32_t scrst_peek(int32_t from_top) {
  return scrst_depth() > from_top ? scrst.top[-1 - from_top] : 0;
}

inline void scrst_set(int32_t from_top, int32_t value) {
  if (scrst_depth() > from_top) scrst.top[-1 - from_top] = value;
}

// The use counter of the script cache.
extern int32_t script_use_counter;

// Everything back to no script running (tests, a new game).
void reset_script_stack_state();
// The operand stack's storage freed (the exit routine).
void free_eval_stack();
