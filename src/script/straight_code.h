// Straight subtrees (see ScriptData::straight_height) in a flat, postfix
// form: the interpreter runs one loop over the steps in place of walking
// the tree, with the same values and the same writes in the same order.
#pragma once
#include <cstdint>

#include "script/script_data.h"

// Step codes; the operators 2 to 24 are their own math ids (two values in,
// one out), and the other steps follow them.
enum StraightOpCode : int32_t {
  straight_number = 25,
  straight_local,
  straight_global,
  straight_pop,
  straight_set_global,   // arg: the global; the value stays on the stack
  straight_set_local,
  straight_inc_global,
  straight_inc_local,
  straight_dec_global,
  straight_dec_local,
  straight_and,          // arg: the step after the right side
  straight_or,
  straight_truth,
  straight_jump_if_zero,  // arg: the target step
  straight_jump,
  straight_end,
  straight_read_global,    // readglobal and stringlength on the value on top,
  straight_string_length,  // as their commands compute them when the check holds
  // First step of a subtree with script calls: arg callee ids follow as
  // data steps (op the id); the subtree runs only when each may run in one go.
  straight_calls_check,
  // A call of script arg; the next step is data, op the argument count,
  // arg the call's place in the subtree's list of callees.
  straight_call,
  // Statements whose value nobody reads: set, inc and dec that take their
  // value off the stack, or (the _k forms) add the next data step's op.
  straight_store_global,
  straight_store_local,
  straight_add_global,
  straight_add_local,
  straight_sub_global,
  straight_sub_local,
  straight_add_global_k,
  straight_add_local_k,
  straight_sub_global_k,
  straight_sub_local_k,
  straight_end_zero,     // the end of a block: its value is 0
  // A whole script's statements (ScriptData::straight_body_code): return
  // takes the value on top as the result, which the end gives.
  straight_return,
  straight_end_return,
  // An operator (base + its id) whose right value is the number arg, the
  // local arg or the global arg.
  straight_op_number = 60,
  straight_op_local = 85,
  straight_op_global = 110,
  straight_op_codes = 135,
};

static_assert(straight_end_return < straight_op_number);

// The operators that have the forms with a right value in the step.
constexpr bool straight_op_fuses(int32_t id) { return (id >= 2 && id <= 15) || id == 22; }

// The most values a flat subtree keeps at once.
constexpr int32_t straight_code_stack = 64;

// Fills straight_code_at and straight_code of a script whose straight
// heights are marked.
void compile_straight_code(ScriptData& script);

// What a subtree without checked readers needs: nothing (it holds no
// reader steps). A subtree with them runs with the interpreter's checks,
// which note every variable written and give up where a check fails.
struct StraightUnchecked {
  void wrote(int32_t*) {}
  bool read_global(int32_t, int32_t&) { return false; }
  bool string_length(int32_t, int32_t&) { return false; }
  bool calls_ready(const StraightStep*, int32_t) { return false; }
  int32_t call(int32_t, int32_t, const int32_t*, int32_t) { return 0; }
};

// The value of the flat subtree at step into value; locals are the frame's
// own. False when a check gave up (the variables written stay written:
// checks noted them). Each step jumps to the next one's code itself
// (threaded code), so that every kind of step has its own, well predicted,
// jump.
//
// Loop decides what follows the end: with loops set, again(value) is asked
// at each end whether the subtree runs once more from its first step (a
// loop whose body the subtree is); the value is that of the last run.
struct StraightOnce {
  static constexpr bool loops = false;
  bool again(int32_t) { return false; }
};

// GCC merges the steps' jumps into one shared jump (which predicts badly)
// unless told not to; the attribute is its own.
#if defined(__GNUC__) && !defined(__clang__)
#define QND_SEPARATE_JUMPS [[gnu::optimize("no-crossjumping", "no-gcse")]]
#else
#define QND_SEPARATE_JUMPS
#endif
template <class Checks, class Loop>
QND_SEPARATE_JUMPS inline bool run_straight_code(
    const StraightStep* step, int32_t* locals, int32_t* globals, Checks& checks, int32_t& value,
    Loop& loop) {
  // The operators' slots 0, 1, 16 to 18, 20, 21 and the unfused ones never occur.
  static const void* const code_of[straight_op_codes] = {
      &&op24, &&op24, &&op2, &&op3, &&op4, &&op5, &&op6, &&op7, &&op8, &&op9, &&op10, &&op11, &&op12,
      &&op13, &&op14, &&op15, &&op24, &&op24, &&op24, &&op19, &&op24, &&op24, &&op22, &&op23, &&op24,
      &&number, &&local, &&global, &&pop, &&set_global, &&set_local, &&inc_global, &&inc_local,
      &&dec_global, &&dec_local, &&and_, &&or_, &&truth, &&jump_if_zero, &&jump, &&end, &&read_global,
      &&string_length, &&calls_check, &&call, &&store_global, &&store_local, &&add_global, &&add_local,
      &&sub_global, &&sub_local, &&add_global_k, &&add_local_k, &&sub_global_k, &&sub_local_k,
      &&end_zero, &&return_, &&end_return, &&op24, &&op24, &&op24, &&op24, &&op2_k, &&op3_k, &&op4_k, &&op5_k,
      &&op6_k, &&op7_k, &&op8_k, &&op9_k, &&op10_k, &&op11_k, &&op12_k, &&op13_k, &&op14_k, &&op15_k,
      &&op24, &&op24, &&op24, &&op24, &&op24, &&op24, &&op22_k, &&op24, &&op24, &&op24, &&op24, &&op2_l,
      &&op3_l, &&op4_l, &&op5_l, &&op6_l, &&op7_l, &&op8_l, &&op9_l, &&op10_l, &&op11_l, &&op12_l,
      &&op13_l, &&op14_l, &&op15_l, &&op24, &&op24, &&op24, &&op24, &&op24, &&op24, &&op22_l, &&op24,
      &&op24, &&op24, &&op24, &&op2_g, &&op3_g, &&op4_g, &&op5_g, &&op6_g, &&op7_g, &&op8_g, &&op9_g,
      &&op10_g, &&op11_g, &&op12_g, &&op13_g, &&op14_g, &&op15_g, &&op24, &&op24, &&op24, &&op24,
      &&op24, &&op24, &&op22_g, &&op24, &&op24,
  };
  int32_t stack[straight_code_stack];
  int32_t* sp = stack;
  const StraightStep* const first = step;
  int32_t a, b;
  int32_t ret = 0;
#define QND_NEXT goto* code_of[(++step)->op]
#define QND_BINARY(label, expression) \
  label:                              \
  b = *--sp;                          \
  a = sp[-1];                         \
  sp[-1] = (expression);              \
  QND_NEXT;
#define QND_FUSED(label, expression) \
  label##_k:                         \
  b = step->arg;                     \
  a = sp[-1];                        \
  sp[-1] = (expression);             \
  QND_NEXT;                          \
  label##_l:                         \
  b = locals[step->arg];             \
  a = sp[-1];                        \
  sp[-1] = (expression);             \
  QND_NEXT;                          \
  label##_g:                         \
  b = globals[step->arg];            \
  a = sp[-1];                        \
  sp[-1] = (expression);             \
  QND_NEXT;
#define QND_STORE(label, where, expression) \
  label:                                    \
  checks.wrote(&where[step->arg]);          \
  where[step->arg] = (expression);          \
  QND_NEXT;
  goto* code_of[step->op];
number:
  *sp++ = step->arg;
  QND_NEXT;
local:
  *sp++ = locals[step->arg];
  QND_NEXT;
global:
  *sp++ = globals[step->arg];
  QND_NEXT;
pop:
  --sp;
  QND_NEXT;
set_global:
  checks.wrote(&globals[step->arg]);
  globals[step->arg] = sp[-1];
  QND_NEXT;
set_local:
  checks.wrote(&locals[step->arg]);
  locals[step->arg] = sp[-1];
  QND_NEXT;
inc_global:
  checks.wrote(&globals[step->arg]);
  sp[-1] = globals[step->arg] = int32_t(uint32_t(globals[step->arg]) + uint32_t(sp[-1]));
  QND_NEXT;
inc_local:
  checks.wrote(&locals[step->arg]);
  sp[-1] = locals[step->arg] = int32_t(uint32_t(locals[step->arg]) + uint32_t(sp[-1]));
  QND_NEXT;
dec_global:
  checks.wrote(&globals[step->arg]);
  sp[-1] = globals[step->arg] = int32_t(uint32_t(globals[step->arg]) - uint32_t(sp[-1]));
  QND_NEXT;
dec_local:
  checks.wrote(&locals[step->arg]);
  sp[-1] = locals[step->arg] = int32_t(uint32_t(locals[step->arg]) - uint32_t(sp[-1]));
  QND_NEXT;
  QND_STORE(store_global, globals, *--sp)
  QND_STORE(store_local, locals, *--sp)
  QND_STORE(add_global, globals, int32_t(uint32_t(globals[step->arg]) + uint32_t(*--sp)))
  QND_STORE(add_local, locals, int32_t(uint32_t(locals[step->arg]) + uint32_t(*--sp)))
  QND_STORE(sub_global, globals, int32_t(uint32_t(globals[step->arg]) - uint32_t(*--sp)))
  QND_STORE(sub_local, locals, int32_t(uint32_t(locals[step->arg]) - uint32_t(*--sp)))
#define QND_STORE_K(label, where, sign)                                  \
  label:                                                                \
  checks.wrote(&where[step->arg]);                                      \
  where[step->arg] = int32_t(uint32_t(where[step->arg]) sign uint32_t(step[1].op)); \
  ++step;                                                               \
  QND_NEXT;
  QND_STORE_K(add_global_k, globals, +)
  QND_STORE_K(add_local_k, locals, +)
  QND_STORE_K(sub_global_k, globals, -)
  QND_STORE_K(sub_local_k, locals, -)
#undef QND_STORE_K
and_:
  if (sp[-1] == 0) step += step->arg;   // 0 stays as the value
  else --sp;
  QND_NEXT;
or_:
  if (sp[-1] != 0) {
    sp[-1] = 1;
    step += step->arg;
  } else {
    --sp;
  }
  QND_NEXT;
truth:
  sp[-1] = sp[-1] != 0;
  QND_NEXT;
jump_if_zero:
  if (*--sp == 0) step += step->arg;
  QND_NEXT;
jump:
  step += step->arg;
  QND_NEXT;
end_zero:
  *sp++ = 0;
  // The end.
end:
  value = sp[-1];
  if constexpr (Loop::loops) {
    if (loop.again(value)) {
      step = first;
      sp = stack;
      goto* code_of[step->op];
    }
  }
  return true;
return_:
  ret = *--sp;
  QND_NEXT;
end_return:
  value = ret;
  return true;
read_global:
  if (!checks.read_global(sp[-1], sp[-1])) return false;
  QND_NEXT;
string_length:
  if (!checks.string_length(sp[-1], sp[-1])) return false;
  QND_NEXT;
calls_check:
  if (!checks.calls_ready(step + 1, step->arg)) return false;
  step += step->arg;
  QND_NEXT;
call:
  // The arguments make way for the callee's value.
  a = step[1].op;
  sp -= a;
  *sp = checks.call(step->arg, step[1].arg, sp, a);
  ++sp;
  ++step;
  QND_NEXT;
  // The operators that also have a fused form, whose right operand comes
  // straight from the step. The divisor of 2 and 3 is a constant other than 0.
#define QND_FUSABLE_OPERATORS(X) \
  X(op2, b == -1 ? 0 : a % b) \
  X(op3, b == -1 ? int32_t(0u - uint32_t(a)) : a / b) \
  X(op4, int32_t(uint32_t(a) * uint32_t(b))) \
  X(op5, int32_t(uint32_t(a) - uint32_t(b))) \
  X(op6, int32_t(uint32_t(a) + uint32_t(b))) \
  X(op7, a ^ b) \
  X(op8, a | b) \
  X(op9, a & b) \
  X(op10, a == b) \
  X(op11, a != b) \
  X(op12, a < b) \
  X(op13, a > b) \
  X(op14, a <= b) \
  X(op15, a >= b) \
  X(op22, (a != 0) != (b != 0))
  QND_FUSABLE_OPERATORS(QND_BINARY)
  QND_BINARY(op19, a == 0)
  QND_BINARY(op23, a < 0 ? int32_t(0u - uint32_t(a)) : a)
  QND_BINARY(op24, a < 0 ? -1 : a > 0 ? 1 : 0)
  QND_FUSABLE_OPERATORS(QND_FUSED)
#undef QND_FUSABLE_OPERATORS
#undef QND_STORE
#undef QND_FUSED
#undef QND_BINARY
#undef QND_NEXT
}
#undef QND_SEPARATE_JUMPS

template <class Checks>
inline bool run_straight_code(const StraightStep* step, int32_t* locals, int32_t* globals,
                              Checks& checks, int32_t& value) {
  StraightOnce once;
  return run_straight_code(step, locals, globals, checks, value, once);
}
