// Operator trees that the interpreter evaluates in one go (constant variable
// references and divisors) give the same values, writes and order of writes
// as the same trees stepped node by node (references and divisors computed).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/needs_script.h"
#include "fixtures/script_assembler.h"
#include "script/script_stack.h"
#include "script/support_scripts.h"
#include "support/log_capture.h"

using namespace fixtures::qs;
using fixtures::ScriptSource;

namespace {

// Local 0 is the argument, 0: adding it keeps a value but hides the constant.
fixtures::ScriptNode body(bool constant) {
  auto ref = [&](int32_t global) { return constant ? gref(global) : add(n(global), l(0)); };
  auto k = [&](int32_t v) { return constant ? n(v) : add(n(v), l(0)); };
  return do_({
      setvar(ref(100), n(7)),
      // The increment is written before the product reads it back.
      setvar(ref(101), add(inc(ref(100), n(5)), op(4, {g(100), n(3)}))),
      setvar(ref(102), mod(n(-17), k(5))),
      setvar(ref(103), op(3, {n(INT_MIN), k(-1)})),
      setvar(ref(104), mod(n(INT_MIN), k(-1))),
      op(20, {n(0), inc(ref(105), n(1))}),
      op(21, {n(1), inc(ref(106), n(1))}),
      setvar(ref(107), op(20, {n(1), inc(ref(108), n(4))})),
      setvar(ref(109), op(21, {n(0), n(0)})),
      if_(lt(g(100), n(20)), {inc(ref(110), n(2))}, {dec(ref(110), n(2))}),
      if_(eq(g(100), n(20)), {inc(ref(111), n(2))}, {dec(ref(111), n(2))}),
      for_(lref(1), n(1), n(10), n(1), do_({inc(ref(112), l(1)), setvar(ref(113), op(23, {sub(n(INT_MIN), l(1))}))})),
      setvar(ref(114), op(24, {n(-9)})),
      return_(add(g(101), g(102))),
  });
}

struct Outcome {
  int32_t returned = 0;
  std::vector<int32_t> globals;
};

Outcome run(bool constant) {
  ScriptSource s;
  s.id = 1;
  s.locals = 2;
  s.args = 1;
  s.root = body(constant);
  ScriptEnv env;
  env.add(s);
  for (int32_t g = 100; g <= 114; ++g) global_variables[size_t(g)] = 1000 + g;
  env.run(1, {0});
  Outcome out;
  out.returned = last_fibre_return_value;
  for (int32_t g = 100; g <= 114; ++g) out.globals.push_back(global_variables[size_t(g)]);
  return out;
}

}  // namespace

TEST(ScriptEvaluation, ConstantTreesMatchSteppedTrees) {
  LogCapture log;
  const Outcome stepped = run(false);
  const Outcome straight = run(true);
  const std::vector<int32_t> expected = {
      12, 48, -2, INT_MIN, 0, 1105, 1106, 1, 1108 + 4, 0, 1110 + 2, 1111 - 2, 1112 + 55, INT_MAX - 9, -1};
  EXPECT_EQ(stepped.globals, expected);
  EXPECT_EQ(straight.globals, expected);
  EXPECT_EQ(stepped.returned, 46);
  EXPECT_EQ(straight.returned, 46);
}
