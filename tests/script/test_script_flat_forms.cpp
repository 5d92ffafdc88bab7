// Each construct of the interpreter's flat form, run both ways: written so
// that it runs flat (constant references and divisors), and written so that
// every node is stepped (the same references and values computed from a
// local that stays 0). Both give the same values, writes, reports, watchdog
// steps and script cache bookkeeping.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backends/interrupt.h"
#include "core/needs_script.h"
#include "fixtures/script_assembler.h"
#include "script/script_cache.h"
#include "script/script_stack.h"
#include "script/support_scripts.h"
#include "support/log_capture.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;
using fixtures::ScriptSource;

namespace {

constexpr int32_t kZero = 7;        // the local that stays 0 in every script
constexpr int32_t kFirst = 300;     // the globals the scripts write
constexpr int32_t kLast = 420;

// Writes a construct one way or the other.
struct Way {
  bool flat;
  // A variable reference: constant, or computed.
  ScriptNode ref(int32_t reference) const { return flat ? n(reference) : add(n(reference), l(kZero)); }
  ScriptNode gref(int32_t global) const { return ref(global); }
  ScriptNode lref(int32_t local) const { return ref(-1 - local); }
  // A value: as it is, or divided by a computed 1, which keeps the
  // operator around it from being flat.
  ScriptNode v(ScriptNode value) const {
    return flat ? std::move(value) : op(3, {std::move(value), add(n(1), l(kZero))});
  }
};

ScriptSource script(int32_t id, int32_t args, Nodes body) {
  ScriptSource s;
  s.id = id;
  s.args = args;
  s.locals = kZero + 1;
  s.root = do_(std::move(body));
  return s;
}

struct Outcome {
  int32_t returned = 0;
  std::vector<int32_t> globals;
  int32_t watchdog = 0;
  std::vector<std::string> errors;
  int32_t uses = 0;                       // script_use_counter advanced
  std::vector<int32_t> last_uses, refcounts, starts;
  std::vector<bool> straight_bodies;
  std::vector<uint8_t> heights;           // of script 1's statements
};

// Runs script 1 of the set the way writes it; ids are the callees whose
// cache entries are compared.
Outcome run(const std::function<std::vector<ScriptSource>(const Way&)>& scripts, bool flat,
            const std::vector<int32_t>& ids = {}) {
  LogCapture log;
  ScriptEnv env;
  for (const ScriptSource& s : scripts(Way{flat})) env.add(s);
  for (int32_t g = kFirst; g <= kLast; ++g) global_variables[size_t(g)] = 0;
  global_variables[kFirst] = 5;
  interrupt_check_state.calls = 0;
  const int32_t uses_before = script_use_counter;
  env.run(1);
  Outcome out;
  out.returned = last_fibre_return_value;
  for (int32_t g = kFirst; g <= kLast; ++g) out.globals.push_back(global_variables[size_t(g)]);
  out.watchdog = interrupt_check_state.calls;
  out.errors = log.error_lines();
  out.uses = script_use_counter - uses_before;
  for (int32_t id : ids) {
    const ScriptData* s = get_script_data(id);
    out.last_uses.push_back(s->last_use - script_use_counter);
    out.refcounts.push_back(s->refcount);
    out.starts.push_back(s->starts);
    out.straight_bodies.push_back(s->straight_body);
  }
  const ScriptData* main = get_script_data(1);
  for (int32_t i = 0; i < main->code[2]; ++i)
    out.heights.push_back(main->straight_height[size_t(main->code[size_t(3 + i)])]);
  return out;
}

void expect_same(const Outcome& flat, const Outcome& stepped) {
  EXPECT_EQ(flat.returned, stepped.returned);
  EXPECT_EQ(flat.globals, stepped.globals);
  EXPECT_EQ(flat.watchdog, stepped.watchdog);
  EXPECT_EQ(flat.errors, stepped.errors);
  EXPECT_EQ(flat.uses, stepped.uses);
  EXPECT_EQ(flat.last_uses, stepped.last_uses);
  EXPECT_EQ(flat.refcounts, stepped.refcounts);
  // The stepped way has no flat statement at all.
  for (uint8_t h : stepped.heights) EXPECT_EQ(h, 0);
}

int32_t at(const Outcome& o, int32_t global) { return o.globals[size_t(global - kFirst)]; }

}  // namespace

// For loops whose whole body runs flat, turn after turn, past several
// watchdog polls: up and down, a body that is one statement, a counter the
// body moves itself, an end reached exactly and a loop that never runs.
TEST(ScriptFlatForms, ForLoopsRunWhole) {
  auto scripts = [](const Way& w) {
    return std::vector<ScriptSource>{script(
        1, 0,
        {for_(n(-2), n(1), n(700), n(1),
              do_({inc(w.gref(300), l(1)),
                   if_(eq(mod(l(1), n(7)), n(0)), {inc(w.gref(301), n(1))}, {dec(w.gref(302), n(2))}),
                   setvar(w.gref(303), add(l(1), w.v(g(300))))})),
         for_(n(-2), n(10), n(-600), n(-3), inc(w.gref(304), l(1))),
         // The body moves the counter on by 2 more: every third value.
         for_(n(-2), n(0), n(900), n(1), do_({inc(w.lref(1), n(2)), inc(w.gref(305), n(1))})),
         for_(n(-2), n(5), n(4), n(1), inc(w.gref(306), n(1))),
         for_(n(308), n(1), n(3), n(1), inc(w.gref(307), g(308))),
         return_(l(1))})};
  };
  const Outcome flat = run(scripts, true), stepped = run(scripts, false);
  expect_same(flat, stepped);
  EXPECT_EQ(at(stepped, 300), 5 + 700 * 701 / 2);
  EXPECT_EQ(at(stepped, 301), 100);
  EXPECT_EQ(at(stepped, 302), -2 * 600);
  EXPECT_EQ(at(stepped, 305), 301);
  EXPECT_EQ(at(stepped, 306), 0);
  EXPECT_EQ(at(stepped, 307), 1 + 2 + 3);
  EXPECT_GT(stepped.watchdog, 0);
  // The loops' bodies are flat (the loops themselves never are).
  for (uint8_t h : flat.heights) EXPECT_EQ(h, 0);
}

// Statements whose values nobody reads: their effects in the same order
// (operators, and, or, nested ifs, set, inc and dec by constants and by
// values, on globals and locals), and blocks and ifs worth 0 as values.
TEST(ScriptFlatForms, StatementsKeepTheirEffects) {
  auto scripts = [](const Way& w) {
    return std::vector<ScriptSource>{script(
        1, 0,
        {do_({op(6, {inc(w.gref(310), n(3)), setvar(w.gref(311), g(310))}),
              op(20, {g(311), inc(w.gref(312), n(1))}),
              op(20, {g(399), inc(w.gref(313), n(1))}),
              op(21, {g(399), inc(w.gref(314), n(1))}),
              op(21, {n(1), inc(w.gref(315), n(1))}),
              if_(lt(g(310), n(2)), {inc(w.gref(316), n(1))},
                  {if_(eq(g(310), n(3)), {dec(w.gref(316), n(5)), dec(w.lref(2), n(INT_MIN))},
                       {inc(w.gref(316), n(100))})}),
              setvar(w.gref(317), l(2)),
              inc(w.gref(318), inc(w.gref(319), n(4))),
              dec(w.gref(318), op(4, {dec(w.lref(3), n(3)), l(3)})),
              setvar(w.gref(320), if_(n(1), {inc(w.gref(321), n(1))}, {inc(w.gref(322), n(1))})),
              setvar(w.gref(323), add(do_({inc(w.gref(324), n(8))}), n(9))),
              op(24, {inc(w.gref(325), n(1))}),
              op(4, {n(1), inc(w.gref(326), n(1)), setvar(w.gref(327), g(326))}),
              setvar(w.gref(328), op(6, {n(1), n(2), inc(w.gref(329), n(1))}))}),
         return_(add(g(318), l(3)))})};
  };
  const Outcome flat = run(scripts, true), stepped = run(scripts, false);
  expect_same(flat, stepped);
  EXPECT_NE(flat.heights[0], 0);
  EXPECT_EQ(at(stepped, 311), 3);
  EXPECT_EQ(at(stepped, 312), 1);
  EXPECT_EQ(at(stepped, 313), 0);
  EXPECT_EQ(at(stepped, 314), 1);
  EXPECT_EQ(at(stepped, 315), 0);
  EXPECT_EQ(at(stepped, 316), -5);
  EXPECT_EQ(at(stepped, 317), INT_MIN);
  EXPECT_EQ(at(stepped, 318), 4 - 9);
  EXPECT_EQ(at(stepped, 320), 0);
  EXPECT_EQ(at(stepped, 321), 1);
  EXPECT_EQ(at(stepped, 323), 9);
  EXPECT_EQ(at(stepped, 327), 1);
  EXPECT_EQ(at(stepped, 328), 3);
  EXPECT_EQ(at(stepped, 329), 1);
  EXPECT_EQ(stepped.returned, 4 - 9 - 3);
}

// Operators whose right value the step itself holds: a number, a local or
// a global, over the edge values, against the same operators stepped.
TEST(ScriptFlatForms, RightValuesInTheStep) {
  const std::vector<int32_t> lefts = {0, -7, INT_MIN, INT_MAX};
  const std::vector<int32_t> rights = {1, -1, 7, INT_MIN};
  const std::vector<int32_t> ops = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 22};
  auto scripts = [&](const Way& w) {
    Nodes body;
    int32_t target = 340;
    // Locals 1 and 2 hold the values, global 399 the right one.
    for (int32_t a : lefts) {
      for (int32_t b : rights) {
        body.push_back(setvar(w.lref(1), n(a)));
        body.push_back(setvar(w.lref(2), n(b)));
        body.push_back(setvar(w.gref(399), n(b)));
        Nodes row;
        for (int32_t id : ops) {
          row.push_back(op(id, {l(1), w.v(n(b))}));
          row.push_back(op(id, {l(1), w.v(l(2))}));
          row.push_back(op(id, {l(1), w.v(g(399))}));
        }
        // Divisors: only constants other than 0 are flat.
        row.push_back(op(2, {l(1), w.v(n(b))}));
        row.push_back(op(3, {l(1), w.v(n(b))}));
        // A row's sum, so that a few globals hold every value.
        ScriptNode sum = std::move(row[0]);
        for (size_t i = 1; i < row.size(); ++i) sum = op(7, {op(4, {std::move(sum), n(31)}), std::move(row[i])});
        body.push_back(setvar(w.gref(target++), std::move(sum)));
      }
    }
    return std::vector<ScriptSource>{script(1, 0, std::move(body))};
  };
  const Outcome flat = run(scripts, true), stepped = run(scripts, false);
  expect_same(flat, stepped);
  EXPECT_TRUE(stepped.errors.empty()) << testing::PrintToString(stepped.errors);
}

// Calls of scripts that run in one go from flat subtrees (a loop body,
// statements, arguments of calls, callees given too few or too many
// arguments), beside a callee that must be stepped and so steps the
// subtree that calls it: the same results, writes, use counts and
// reference counts.
TEST(ScriptFlatForms, CallsFromFlatSubtrees) {
  auto scripts = [](const Way& w) {
    return std::vector<ScriptSource>{
        script(1, 0,
               {for_(n(-2), n(1), n(600), n(1),
                     do_({setvar(w.gref(360), call(2, {l(1), n(5)})), inc(w.gref(361), call(3, {}))})),
                setvar(w.gref(362), call(2, {call(4, {n(1), n(2), n(3)}), n(6)})),
                inc(w.gref(363), call(2, {n(7)})),
                call(3, {w.v(n(1)), n(2)}),
                // Script 5 steps (it waits a tick), and the subtree with it.
                for_(n(-2), n(1), n(3), n(1), inc(w.gref(364), add(call(5, {l(1)}), call(4, {l(1)})))),
                return_(call(2, {n(1), n(2)}))}),
        // A straight_body callee (when flat): locals cleared on every call.
        script(2, 2,
               {setvar(w.gref(370), add(l(0), l(1))), inc(w.gref(371), n(1)), setvar(w.lref(2), add(l(2), n(1))),
                return_(op(4, {l(0), n(10)})), inc(w.gref(372), l(2)), return_(add(op(4, {l(0), n(100)}), l(1)))}),
        script(3, 0, {inc(w.gref(373), n(2)), n(9)}),
        script(4, 1, {return_(add(l(0), w.v(l(1))))}),
        script(5, 1, {wait(1), inc(gref(374), n(1)), return_(l(0))}),
    };
  };
  const std::vector<int32_t> ids = {2, 3, 4, 5};
  const Outcome flat = run(scripts, true, ids), stepped = run(scripts, false, ids);
  expect_same(flat, stepped);
  EXPECT_TRUE(flat.heights[0] == 0 && (flat.heights[1] & straight_calls) && (flat.heights[3] & straight_calls));
  EXPECT_EQ(flat.straight_bodies, std::vector<bool>({true, true, true, false}));
  EXPECT_EQ(stepped.straight_bodies, std::vector<bool>({false, false, false, false}));
  EXPECT_EQ(at(stepped, 360), 600 * 100 + 5);
  EXPECT_EQ(at(stepped, 361), 0);
  EXPECT_EQ(at(stepped, 362), 100 + 6);
  EXPECT_EQ(at(stepped, 363), 700);
  EXPECT_EQ(at(stepped, 364), 2 * (1 + 2 + 3));
  EXPECT_EQ(at(stepped, 371), 600 + 3);
  EXPECT_EQ(at(stepped, 372), 600 + 3);
  EXPECT_EQ(at(stepped, 373), 2 * 601);
  EXPECT_EQ(at(stepped, 374), 3);
  EXPECT_EQ(stepped.returned, 102);
  EXPECT_EQ(stepped.refcounts, std::vector<int32_t>({0, 0, 0, 0}));
  EXPECT_TRUE(stepped.errors.empty()) << testing::PrintToString(stepped.errors);
}

// While the script profiler runs, calls are never made in one go: the
// profile counts every start, as stepping does.
TEST(ScriptFlatForms, ProfiledCallsAreStepped) {
  auto scripts = [](const Way& w) {
    return std::vector<ScriptSource>{
        script(1, 0, {for_(n(-2), n(1), n(50), n(1), inc(w.gref(380), call(2, {l(1)})))}),
        script(2, 1, {return_(add(l(0), n(1)))}),
    };
  };
  script_profiling = true;
  const Outcome flat = run(scripts, true, {2});
  script_profiling = false;
  EXPECT_EQ(at(flat, 380), 50 * 51 / 2 + 50);
  EXPECT_EQ(flat.starts, std::vector<int32_t>({50}));
}
