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
};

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
};

// The value of the flat subtree at step into value; locals are the frame's
// own. False when a check gave up (the variables written stay written:
// checks noted them). Each step jumps to the next one's code itself
// (threaded code), so that every kind of step has its own, well predicted,
// jump.
template <class Checks>
inline bool run_straight_code(const StraightStep* step, int32_t* locals, int32_t* globals,
                              Checks& checks, int32_t& value) {
  static const void* const code_of[straight_string_length + 1] = {
      // 0 to 24: the operators (0, 1 and the unmarked ones never occur).
      &&op24, &&op24, &&op2, &&op3, &&op4, &&op5, &&op6, &&op7, &&op8, &&op9, &&op10, &&op11,
      &&op12, &&op13, &&op14, &&op15, &&op24, &&op24, &&op24, &&op19, &&op24, &&op24, &&op22,
      &&op23, &&op24,
      &&number, &&local, &&global, &&pop, &&set_global, &&set_local, &&inc_global, &&inc_local,
      &&dec_global, &&dec_local, &&and_, &&or_, &&truth, &&jump_if_zero, &&jump, &&end, &&read_global, &&string_length};
  int32_t stack[straight_code_stack];
  int32_t* sp = stack;
  int32_t a, b;
#define QND_NEXT goto* code_of[(++step)->op]
#define QND_BINARY(label, expression) \
  label:                              \
  b = *--sp;                          \
  a = sp[-1];                         \
  sp[-1] = (expression);              \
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
end:
  value = sp[-1];
  return true;
read_global:
  if (!checks.read_global(sp[-1], sp[-1])) return false;
  QND_NEXT;
string_length:
  if (!checks.string_length(sp[-1], sp[-1])) return false;
  QND_NEXT;
  // The divisor of 2 and 3 is a constant other than 0.
  QND_BINARY(op2, b == -1 ? 0 : a % b)
  QND_BINARY(op3, b == -1 ? int32_t(0u - uint32_t(a)) : a / b)
  QND_BINARY(op4, int32_t(uint32_t(a) * uint32_t(b)))
  QND_BINARY(op5, int32_t(uint32_t(a) - uint32_t(b)))
  QND_BINARY(op6, int32_t(uint32_t(a) + uint32_t(b)))
  QND_BINARY(op7, a ^ b)
  QND_BINARY(op8, a | b)
  QND_BINARY(op9, a & b)
  QND_BINARY(op10, a == b)
  QND_BINARY(op11, a != b)
  QND_BINARY(op12, a < b)
  QND_BINARY(op13, a > b)
  QND_BINARY(op14, a <= b)
  QND_BINARY(op15, a >= b)
  QND_BINARY(op19, a == 0)
  QND_BINARY(op22, (a != 0) != (b != 0))
  QND_BINARY(op23, a < 0 ? int32_t(0u - uint32_t(a)) : a)
  QND_BINARY(op24, a < 0 ? -1 : a > 0 ? 1 : 0)
#undef QND_BINARY
#undef QND_NEXT
}
