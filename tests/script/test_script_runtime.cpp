// Triggers, waits, run-time faults of the code, the error reporter, the
// script cache and the watchdog, in this process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/interrupt.h"
#include "backends/pacing.h"
#include "core/needs_script.h"
#include "core/strutil.h"
#include "fixtures/script_assembler.h"
#include "script/fibres.h"
#include "script/script_cache.h"
#include "script/script_errors.h"
#include "script/script_stack.h"
#include "script/support_scripts.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"
#include "support/script_state_hooks.h"

using namespace fixtures::qs;
using fixtures::ScriptSet;
using fixtures::ScriptSource;

namespace {

ScriptSource script(int32_t id, fixtures::ScriptNode root, int32_t locals = 0, std::string name = "") {
  ScriptSource s;
  s.id = id;
  s.root = std::move(root);
  s.locals = locals;
  s.name = std::move(name);
  return s;
}

}  // namespace

TEST(ScriptTriggers, PrioritiesStartInOrderAndTheLastRunsFirst) {
  // Each script appends its number to global 0 (g0 = g0 * 10 + id).
  ScriptSet set;
  for (int32_t id : {1, 2, 3})
    set.scripts.push_back(script(id, do_({setvar(gref(0), add(op(4, {g(0), n(10)}), n(id)))})));
  ScriptEnv env(set);
  trigger_script(1, 0, false, "a", "", mainFibreGroup, 5);
  trigger_script(2, 0, false, "b", "", mainFibreGroup, 1);
  trigger_script(3, 0, false, "c", "", mainFibreGroup, 5);
  ASSERT_EQ(mainFibreGroup.size(), 3u);
  EXPECT_EQ(mainFibreGroup[0]->id, 2);
  EXPECT_EQ(mainFibreGroup[1]->id, 1);
  EXPECT_EQ(mainFibreGroup[2]->id, 3);
  env.tick();
  // Started 2, 1, 3: 3 is on top and runs first, then 1, then 2.
  EXPECT_EQ(global_variables[0], 312);
  EXPECT_TRUE(env.idle());
}

// Stopping every script (a game reset after a game over) drops a trigger
// that was queued and never started without calling it an orphan, as it
// does a waiting script.
TEST(ScriptTriggers, StoppingAllDropsQueuedTriggersQuietly) {
  ScriptSet set;
  set.scripts.push_back(script(1, do_({wait(5), inc(gref(0), n(1))})));
  set.scripts.push_back(script(2, do_({inc(gref(0), n(1))})));
  ScriptEnv env(set);
  trigger_script(1, 0, false, "waits", "", mainFibreGroup, 0);
  env.tick();
  trigger_script(2, 0, false, "eachstep", "", mainFibreGroup, 0);
  ASSERT_EQ(mainFibreGroup.size(), 2u);
  LogCapture log;
  killallscripts();
  EXPECT_TRUE(mainFibreGroup.empty());
  EXPECT_EQ(log.count("orphan fibres"), 0) << log.text();
  EXPECT_EQ(global_variables[0], 0);
}

// Two fibres started one after the other outside the interpreter (a step
// that starts the each-step and the death script in one tick): the second
// start notes, in the first one's instance, the node that script stands on,
// not the node where an earlier, longer script last stopped.
TEST(ScriptTriggers, FibresStartedOutsideTheInterpreterNoteTheirOwnNode) {
  ScriptSet set;
  Nodes long_body;
  for (int i = 0; i < 40; ++i) long_body.push_back(inc(gref(0), n(1)));
  long_body.push_back(wait(5));
  set.scripts.push_back(script(1, do_(long_body)));
  set.scripts.push_back(script(2, do_({wait(1)})));
  set.scripts.push_back(script(3, do_({wait(1)})));
  ScriptEnv env(set);
  trigger_script(1, 0, false, "long", "", mainFibreGroup, 0);
  env.tick();
  ASSERT_EQ(nowscript, 0);
  ASSERT_GT(current_node, 40) << "the long script waits far into its code";
  ASSERT_EQ(runscript(2, true, false, "each step"), runscript_started);
  ASSERT_EQ(runscript(3, true, false, "death"), runscript_started);
  const ScriptFrame& first = scrat[1];
  EXPECT_EQ(scriptinsts[1].curkind, first.code[first.ptr]);
  EXPECT_EQ(scriptinsts[1].curvalue, first.code[first.ptr + 1]);
  killallscripts();
}

TEST(ScriptTriggers, DoubleTriggersArgumentsAndMissingScripts) {
  ScriptSet set;
  // Script 1 triggers itself from a command: a trigger of id 0 from inside
  // is "no script"; script 2 waits so that a second trigger finds it on top.
  set.scripts.push_back(script(2, do_({wait(1), inc(gref(0), n(1))}), 0, "waiter"));
  set.triggers = {{"nothing", 0}};
  ScriptEnv env(set);
  LogCapture log;
  env.run(2, {}, 1);   // one tick: waiting on top
  ASSERT_EQ(nowscript, 0);
  trigger_script(2, 0, true, "again", "", mainFibreGroup, 0);
  env.tick();
  EXPECT_TRUE(log.contains("Scripterr(errlvl=1 info):  Not double-triggering script waiter"));
  while (!env.idle()) env.tick();
  EXPECT_EQ(global_variables[0], 1);

  trigger_script(2, 40, false, "many", "", mainFibreGroup, 0);
  EXPECT_TRUE(log.contains("trigger_script: too many args: 40"));
  EXPECT_EQ(mainFibreGroup.back()->argc, 32);
  trigger_script_arg(32, 1, "x");
  EXPECT_TRUE(log.contains("TRIGGER_SCRIPT_ARG: many triggering is broken: bad arg num 32"));
  while (!env.idle()) env.tick();

  // A missing script and an unnamed trigger: reported, nothing starts.
  env.run(55);
  EXPECT_TRUE(log.contains("script [id 55] does not exist. (Maybe it was renumbered, and the "
                           "script trigger needs to be updated?)"));
  env.run(16384);
  EXPECT_TRUE(log.contains("Tried to use script 'nothing' but none with that name."));
  EXPECT_TRUE(env.idle());
  EXPECT_EQ(trigger_or_default(-1, 7), 0);
  EXPECT_EQ(trigger_or_default(0, 7), 7);
  EXPECT_EQ(trigger_or_default(3, 7), 3);
}

TEST(ScriptRuntime, CorruptCodeStopsTheScriptsOnce) {
  struct Case { const char* what; fixtures::ScriptNode root; const char* message; };
  const Case cases[] = {
      {"global", do_({inc(gref(0), n(1)), setvar(gref(1), g(50001)), inc(gref(0), n(1))}),
       "Scripterr(errlvl=7 corrupt data):  Illegal global variable id 50001"},
      {"kind 0", do_({inc(gref(0), n(1)), node(0, 0), inc(gref(0), n(1))}),
       "Scripterr(errlvl=7 corrupt data):  Illegal statement type 0"},
      {"if", do_({inc(gref(0), n(1)), flow(4, {n(0), n(2), n(3), n(4)}), inc(gref(0), n(1))}),
       "if statement overstepped bounds"},
      {"while", do_({inc(gref(0), n(1)), flow(10, {n(1), n(2), n(3)}), inc(gref(0), n(1))}),
       "while statement has jumped the curb"},
      {"for", do_({inc(gref(0), n(1)), flow(7, {n(0), n(1), n(2), n(3), n(4), n(5), n(6)}),
                   inc(gref(0), n(1))}),
       "for statement is being difficult"},
      {"bad ref", do_({inc(gref(0), n(1)), setvar(lref(9), n(1)), inc(gref(0), n(1))}),
       "illegal variable reference -10"},
  };
  for (const Case& c : cases) {
    ScriptSet set;
    set.scripts.push_back(script(1, c.root));
    ScriptEnv env(set);
    LogCapture log;
    env.run(1, {}, 50);
    EXPECT_TRUE(env.idle()) << c.what;
    EXPECT_EQ(global_variables[0], 1) << c.what;
    EXPECT_EQ(log.count(c.message), 1) << c.what << log.text();
  }
}

TEST(ScriptRuntime, ACyclicNodeCannotGrowTheStack) {
  // Word 3 names node 0 itself: do(do(do(...))).
  ScriptSource s;
  s.id = 1;
  s.raw = std::string("\x08\x00\x00\x00\x00\x00\x03\x00", 8) +
          std::string("\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 16);
  ScriptSet set;
  set.scripts.push_back(s);
  ScriptEnv env(set);
  LogCapture log;
  env.run(1, {}, 5);
  EXPECT_TRUE(env.idle());
  EXPECT_TRUE(log.contains("nodes nest deeper than the code"));
}

TEST(ScriptErrors, ThresholdIgnoreListCapAndRepeats) {
  ScriptEnv env;
  {
    LogCapture log;
    err_suppress_lvl = 3;
    scripterr_filtered("dropped", 3);
    scripterr_filtered("kept", 4);
    EXPECT_FALSE(log.contains("dropped"));
    EXPECT_TRUE(log.contains("Scripterr(errlvl=4 out-of-range arg):  kept"));
    EXPECT_TRUE(log.contains("    Call chain:  "));
    err_suppress_lvl = 0;
    ignored_script_errors.push_back(int32_t(strhash("quiet")));
    scripterr_filtered("quiet", 5);
    scripterr_filtered("quiet", 5);
    EXPECT_EQ(log.count("(One or more ignored script error/warning...)"), 1);
    EXPECT_FALSE(log.contains("):  quiet"));
    scripterr_filtered("same", 2);
    scripterr_filtered("same", 2);
    scripterr_filtered("same", 2);
    EXPECT_EQ(log.count("):  same"), 1);
    EXPECT_EQ(log.count("(One or more repeats of last script error/warning...)"), 1);
  }
  reset_script_error_state();
  LogCapture log;
  for (int i = 0; i < 205; ++i) scripterr_filtered("report " + std::to_string(i), 3);
  scripterr_filtered("shown anyway", 7);
  EXPECT_EQ(log.count("Scripterr(errlvl=3"), 200);
  EXPECT_EQ(log.count("Ignoring further script errors"), 1);
  EXPECT_FALSE(log.contains("report 200"));
  EXPECT_TRUE(log.contains("Scripterr(errlvl=7 corrupt data):  shown anyway"));
}

// Shown reports (here without a display, so on the console) that repeat:
// three are written, the rest counted; the count is written once a second
// while they go on, and before the next different report.
TEST(ScriptErrors, RepeatedShownReportsAreCountedNotWritten) {
  static double now = 100.0;
  set_pacing_clock([] { return now; }, [](int) {});
  ScriptEnv env;
  LogCapture log;
  for (int i = 0; i < 10; ++i) scripterr_filtered("flood", serrCorrupt);
  EXPECT_EQ(log.count("):  flood"), 3);
  EXPECT_FALSE(log.contains("repeated")) << log.text();
  now += 1.5;
  scripterr_filtered("flood", serrCorrupt);
  EXPECT_TRUE(log.contains("(Last script error/warning repeated 8 more times)")) << log.text();
  for (int i = 0; i < 4; ++i) scripterr_filtered("flood", serrCorrupt);
  scripterr_filtered("flood", serrMajor);   // another level is another report
  const std::string text = log.text();
  const size_t count = text.find("(Last script error/warning repeated 4 more times)");
  ASSERT_NE(count, std::string::npos) << text;
  EXPECT_NE(text.find("Scripterr(errlvl=6 major error):  flood", count), std::string::npos) << text;
  EXPECT_EQ(log.count("):  flood"), 4);
  // Hidden reports keep their own rule: the repeat notice once.
  scripterr_filtered("hidden", serrWarn);
  scripterr_filtered("hidden", serrWarn);
  EXPECT_EQ(log.count("(One or more repeats of last script error/warning...)"), 1);
  reset_pacing_state();
}

TEST(ScriptErrors, VariableNamesOfLocalsAndOfTheEnclosingScripts) {
  // 10 declares "total" and "step"; 11 lies inside 10 and declares "own";
  // 12 lies inside 11 (two levels down from 10) and declares nothing.
  fixtures::ScriptSet set;
  auto add = [&](int32_t id, int32_t parent, int32_t nesting, int32_t locals, std::vector<std::string> names) {
    fixtures::ScriptSource s;
    s.id = id;
    s.parent = parent;
    s.nesting = nesting;
    s.locals = locals;
    s.var_names = std::move(names);
    set.scripts.push_back(s);
  };
  add(10, 0, 0, 2, {"total", "step"});
  add(11, 10, 1, 1, {"own"});
  add(12, 11, 2, 1, {});
  ScriptEnv env(set);
  const ScriptData* inner = get_script_data(12);
  const ScriptData* middle = get_script_data(11);
  ASSERT_TRUE(inner && middle);
  struct Case {
    const ScriptData* script;
    int32_t id;
    const char* name;
  };
  for (const Case& c : {Case{middle, 0, "own"}, Case{middle, 256, "total"}, Case{middle, 257, "step"},
                        Case{inner, 256, "own"}, Case{inner, 512 + 1, "step"}, Case{inner, 0, "var0"},
                        Case{inner, 768, "nonlocal3_0"}})
    EXPECT_EQ(script_var_name(c.id, *c.script), c.name) << c.id;
  EXPECT_EQ(scriptcmdname(tyNonlocal, 257, middle), "step");
}

TEST(ScriptCache, ReferencesScoresAndPurges) {
  ScriptSet set;
  set.scripts.push_back(script(1, do_({wait(1)})));
  set.scripts.push_back(script(2, do_({wait(1)})));
  ScriptEnv env(set);
  trigger_script(1, 0, false, "t", "", mainFibreGroup, 0);
  trigger_script(1, 0, false, "t", "", mainFibreGroup, 0);
  env.tick();
  ScriptData* s = get_script_data(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->refcount, 2);
  EXPECT_EQ(numloadedscr, 1);
  EXPECT_EQ(unused_script_memory, 0);
  while (!env.idle()) env.tick();
  EXPECT_EQ(s->refcount, 0);
  EXPECT_EQ(unused_script_memory, s->code_size);

  ScriptData a, b, c, stale;
  a.last_use = script_use_counter - 399;
  b.last_use = script_use_counter - 400;
  c.last_use = script_use_counter - 399;
  c.code_loaded = true;
  c.code_size = 128;
  stale.id = -4;
  EXPECT_EQ(script_purge_score(a), -399);
  EXPECT_EQ(script_purge_score(b), -400);
  EXPECT_EQ(script_purge_score(c), -401);
  EXPECT_EQ(script_purge_score(stale), -1e9);
  a.refcount = 1;
  EXPECT_EQ(script_purge_score(a), 1e9);

  // Profiling keeps everything; otherwise the budget purges idle code.
  script_profiling = true;
  ScriptData* big = get_script_data(2);
  ASSERT_NE(big, nullptr);
  unused_script_memory += 70000;   // as if much idle code were loaded
  reference_script(*big);
  dereference_script(*big);
  EXPECT_EQ(numloadedscr, 2);
  script_profiling = false;
  reference_script(*big);
  dereference_script(*big);
  unused_script_memory -= 70000;
  EXPECT_EQ(numloadedscr, 0);
}

TEST(ScriptWatchdog, ActsOnlyAfterTheDeadlineAndIgnoresTheFirstCheck) {
  ScriptEnv env;
  interrupt_checks_start();
  EXPECT_EQ(ignore_next_interruption, -1);
  EXPECT_NEAR(interrupt_check_state.next_check - pacing_now(), 1.1, 0.05);
  // Before the deadline 250 checks do nothing and keep the flag.
  for (int i = 0; i < 250; ++i) EXPECT_FALSE(interpreter_interrupt_check());
  EXPECT_EQ(ignore_next_interruption, -1);
  // Past the deadline the first poll is ignored: the flag clears and the
  // next poll comes 0.1 s later.
  interrupt_check_state.next_check = pacing_now() - 0.01;
  for (int i = 0; i < 250; ++i) EXPECT_FALSE(interpreter_interrupt_check());
  EXPECT_EQ(ignore_next_interruption, 0);
  EXPECT_NEAR(interrupt_check_state.next_check - pacing_now(), 0.1, 0.05);
  reset_interrupt_state();
}
