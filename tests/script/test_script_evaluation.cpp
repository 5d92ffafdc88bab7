// Operator trees that the interpreter evaluates in one go (constant variable
// references and divisors) give the same values, writes and order of writes
// as the same trees stepped node by node (references and divisors computed).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_script.h"
#include "fixtures/script_assembler.h"
#include "backends/interrupt.h"
#include "script/interpreter.h"
#include "script/script_cache.h"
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

// Loops whose bodies evaluate in one go, and readglobal/stringlength inside
// such bodies, against the same loops stepped node by node: the same
// values, the same reports in the same order, and the same number of
// watchdog checks (the loops run past the poll's 250 steps).
namespace {

fixtures::ScriptNode loop_body(bool constant) {
  auto ref = [&](int32_t global) { return constant ? gref(global) : add(n(global), l(0)); };
  // Divided by a computed 1, so that the reader is stepped too.
  auto k = [&](int32_t v) { return constant ? n(v) : op(3, {n(v), add(n(1), l(0))}); };
  auto stringlength = [](fixtures::ScriptNode id) { return cmd(216, {std::move(id)}); };
  return do_({
      for_(lref(1), n(1), n(600), n(1), do_({inc(ref(120), l(1)), setvar(ref(121), readglobal(k(5)))})),
      while_(lt(g(122), n(700)), do_({inc(ref(122), n(3)), inc(ref(123), stringlength(k(3)))})),
      // The reader's check fails after a write in the same body: the write
      // happens once per turn, the report comes once per turn.
      for_(lref(1), n(3), n(1), n(-1),
           do_({inc(ref(124), n(1)), setvar(ref(125), add(n(9), readglobal(k(60000)))),
                inc(ref(126), stringlength(k(300)))})),
      while_(lt(g(127), n(2)), do_({inc(ref(127), n(1)), inc(ref(128), readglobal(k(-1)))})),
  });
}

struct LoopOutcome {
  std::vector<int32_t> globals;
  int32_t watchdog_calls = 0;
  std::vector<std::string> errors;
};

LoopOutcome run_loops(bool constant) {
  ScriptSource s;
  s.id = 1;
  s.locals = 2;
  s.args = 1;
  s.root = loop_body(constant);
  LogCapture log;
  ScriptEnv env;
  env.add(s);
  for (int32_t g = 120; g <= 128; ++g) global_variables[size_t(g)] = 0;
  global_variables[5] = 11;
  plotstrings[3].text = "four";
  interrupt_check_state.calls = 0;
  env.run(1, {0});
  LoopOutcome out;
  for (int32_t g = 120; g <= 128; ++g) out.globals.push_back(global_variables[size_t(g)]);
  out.watchdog_calls = interrupt_check_state.calls;
  out.errors = log.error_lines();
  return out;
}

}  // namespace

TEST(ScriptEvaluation, StraightLoopsMatchSteppedLoops) {
  const LoopOutcome stepped = run_loops(false);
  const LoopOutcome straight = run_loops(true);
  const std::vector<int32_t> expected = {600 * 601 / 2, 11, 702, 234 * 4, 3, 9, 0, 2, 0};
  EXPECT_EQ(stepped.globals, expected);
  EXPECT_EQ(straight.globals, expected);
  EXPECT_EQ(straight.watchdog_calls, stepped.watchdog_calls);
  EXPECT_EQ(straight.errors, stepped.errors);
  int reads = 0, strings = 0;
  for (const std::string& line : straight.errors) {
    reads += line.find("Cannot read global 60000. Out of range") != std::string::npos;
    reads += line.find("Cannot read global -1. Out of range") != std::string::npos;
    strings += line.find("invalid string ID 300") != std::string::npos;
  }
  // The while loop's second report repeats the first one and is not logged.
  EXPECT_EQ(reads, 4) << testing::PrintToString(straight.errors);
  EXPECT_EQ(strings, 3);
}

// Calls of scripts whose every statement evaluates in one go, against the
// same callees stepped node by node (a first statement with a computed
// reference): the same results (the last return wins, none gives 0),
// arguments (left out: 0; extra: dropped), locals cleared on every call,
// writes in order, and the same use counts of the script cache.
namespace {

struct CallOutcome {
  int32_t returned = 0;
  std::vector<int32_t> globals;
  int32_t uses = 0;                  // script_use_counter advanced by the run
  std::vector<int32_t> last_uses;    // of the callees, relative to the counter
  std::vector<int32_t> refcounts;
  std::vector<bool> straight;        // whether each callee ran in one go
};

CallOutcome run_calls(bool constant) {
  // Local 3 of every callee is never written: adding it hides a constant.
  auto ref = [&](int32_t global) { return constant ? gref(global) : add(n(global), l(3)); };
  auto callee = [&](int32_t id, int32_t args, Nodes body) {
    ScriptSource s;
    s.id = id;
    s.args = args;
    s.locals = 4;
    body.insert(body.begin(), setvar(ref(150 + id), n(id)));
    s.root = do_(std::move(body));
    return s;
  };
  ScriptSource caller;
  caller.id = 1;
  caller.locals = 1;
  caller.root = do_({
      for_(lref(0), n(1), n(300), n(1),
           do_({setvar(gref(130), call(2, {l(0), n(5)})), inc(gref(131), call(3, {}))})),
      setvar(gref(132), call(2, {n(7)})),
      setvar(gref(133), call(4, {n(1), n(2), n(3)})),
      return_(call(2, {n(1), n(2)})),
  });
  LogCapture log;
  ScriptEnv env;
  env.add(caller);
  env.add(callee(2, 2, {setvar(ref(140), add(l(0), l(1))), inc(ref(141), n(1)),
                        setvar(lref(2), add(l(2), n(1))), return_(op(4, {l(0), n(10)})),
                        inc(ref(142), l(2)), return_(add(op(4, {l(0), n(100)}), l(1)))}));
  env.add(callee(3, 0, {inc(ref(143), n(2)), n(9)}));
  env.add(callee(4, 1, {return_(add(l(0), l(1)))}));
  for (int32_t g = 130; g <= 154; ++g) global_variables[size_t(g)] = 0;
  const int32_t uses_before = script_use_counter;
  env.run(1);
  CallOutcome out;
  out.returned = last_fibre_return_value;
  for (int32_t g = 130; g <= 154; ++g) out.globals.push_back(global_variables[size_t(g)]);
  out.uses = script_use_counter - uses_before;
  for (int32_t id = 2; id <= 4; ++id) {
    const ScriptData* s = get_script_data(id);
    out.last_uses.push_back(s->last_use - script_use_counter);
    out.refcounts.push_back(s->refcount);
    out.straight.push_back(s->straight_body);
  }
  EXPECT_TRUE(log.error_lines().empty()) << testing::PrintToString(log.error_lines());
  return out;
}

}  // namespace

TEST(ScriptEvaluation, CallsOfStraightScriptsMatchSteppedCalls) {
  const CallOutcome stepped = run_calls(false);
  const CallOutcome straight = run_calls(true);
  EXPECT_EQ(stepped.straight, std::vector<bool>({false, false, false}));
  EXPECT_EQ(straight.straight, std::vector<bool>({true, true, true}));
  std::vector<int32_t> expected(25, 0);
  expected[0] = 300 * 100 + 5;        // the last call of the loop
  expected[1] = 0;                    // script 3 returns nothing
  expected[2] = 700;                  // the left-out argument reads 0
  expected[3] = 1;                    // the third argument is dropped, local 1 is 0
  expected[10] = 1 + 2;               // the last call's arguments
  expected[11] = 302;                 // every call of script 2
  expected[12] = 302;                 // local 2 is 1 on every call
  expected[13] = 600;
  for (int32_t id = 2; id <= 4; ++id) expected[size_t(20 + id)] = id;
  EXPECT_EQ(stepped.globals, expected);
  EXPECT_EQ(straight.globals, expected);
  EXPECT_EQ(stepped.returned, 102);
  EXPECT_EQ(straight.returned, 102);
  EXPECT_EQ(straight.uses, stepped.uses);
  EXPECT_EQ(straight.last_uses, stepped.last_uses);
  EXPECT_EQ(straight.refcounts, std::vector<int32_t>({0, 0, 0}));
  EXPECT_EQ(stepped.refcounts, straight.refcounts);
}

// Every operator that evaluates in one go, over the edge values, gives what
// script_math gives (and, or: after their decision on the left value); the
// variable operators on globals and locals too.
TEST(ScriptEvaluation, StraightOperatorsMatchScriptMath) {
  const std::vector<int32_t> values = {0, 1, -1, 7, -7, INT_MAX, INT_MIN};
  const std::vector<int32_t> ops = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19, 20, 21, 22, 23, 24};
  struct Case {
    int32_t id, a, b;
  };
  std::vector<Case> cases;
  for (int32_t id : ops)
    for (int32_t a : values)
      for (int32_t b : values)
        if (!((id == 2 || id == 3) && b == 0)) cases.push_back({id, a, b});
  fixtures::qs::Nodes body;
  const int32_t first = 2000;
  for (size_t i = 0; i < cases.size(); ++i)
    body.push_back(setvar(gref(first + int32_t(i)), op(cases[i].id, {n(cases[i].a), n(cases[i].b)})));
  // The variable operators' values and writes, on a global and on a local.
  const int32_t last = first + int32_t(cases.size());
  body.push_back(setvar(gref(last), dec(gref(last + 1), n(INT_MIN))));
  body.push_back(setvar(lref(1), n(INT_MAX)));
  body.push_back(setvar(gref(last + 2), inc(lref(1), n(1))));
  body.push_back(setvar(gref(last + 3), dec(lref(1), n(3))));
  body.push_back(setvar(gref(last + 4), l(1)));
  ScriptSource s;
  s.id = 1;
  s.locals = 2;
  s.root = do_(std::move(body));
  LogCapture log;
  ScriptEnv env;
  env.add(s);
  global_variables[size_t(last + 1)] = 5;
  env.run(1);
  // Each statement ran in its flat form.
  const ScriptData* loaded = get_script_data(1);
  int32_t flat = 0;
  for (int32_t i = 0; i < loaded->code[2]; ++i)
    flat += loaded->straight_code_at[size_t(loaded->code[size_t(3 + i)])] >= 0;
  EXPECT_EQ(flat, loaded->code[2]);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    command_result = 0;
    const int32_t args[2] = {k.a, k.b};
    script_math(k.id, args, 2);
    // And and or decide on their left value before the right one exists.
    if (k.id == 20 && k.a == 0) command_result = 0;
    if (k.id == 21 && k.a != 0) command_result = 1;
    EXPECT_EQ(global_variables[size_t(first) + i], command_result)
        << "operator " << k.id << " on " << k.a << ", " << k.b;
  }
  EXPECT_EQ(global_variables[size_t(last)], int32_t(5u - uint32_t(INT_MIN)));
  EXPECT_EQ(global_variables[size_t(last + 1)], int32_t(5u - uint32_t(INT_MIN)));
  EXPECT_EQ(global_variables[size_t(last + 2)], INT_MIN);
  EXPECT_EQ(global_variables[size_t(last + 3)], int32_t(uint32_t(INT_MIN) - 3u));
  EXPECT_EQ(global_variables[size_t(last + 4)], int32_t(uint32_t(INT_MIN) - 3u));
  EXPECT_TRUE(log.error_lines().empty()) << testing::PrintToString(log.error_lines());
}
