// In this process: formatting with % codes and the string limit, waits for
// keys, the script timers, and the script log's and profiler's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/needs_script.h"
#include "core/needs_script.h"
#include "core/numformat.h"
#include "debug/script_debugger.h"
#include "fixtures/script_assembler.h"
#include "game/main_loop_requests.h"
#include "script/command_table.h"
#include "script/fibres.h"
#include "script/script_cache.h"
#include "script/script_data.h"
#include "script/script_profiling.h"
#include "script/script_stack.h"
#include "script/script_timers.h"
#include "script/string_format.h"
#include "script/support_command_context.h"
#include "script/support_scripts.h"
#include "core/debuglog.h"
#include "support/debug_state_hooks.h"
#include "support/log_capture.h"
#include "support/script_state_hooks.h"
#include "support/test_files.h"

using namespace fixtures::qs;
using fixtures::ScriptSet;
using fixtures::ScriptSource;

namespace {

// format_string on a format in slot 1 with values, as a command would call it.
std::string format_with(const std::string& format, std::vector<int32_t> values) {
  plotstrings[1].text = format;
  std::vector<int32_t> args = {0, 1};
  args.insert(args.end(), values.begin(), values.end());
  std::string out;
  run_in_command([&] {
    command_args = args.data();
    command_argc = int32_t(args.size());
    out = format_string();
  });
  plotstrings[1].text.clear();
  return out;
}

// The log's text with its line ends as "\n".
bool logged(const LogCapture& log, const std::string& part) {
  std::string text = log.text();
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text.find(part) != std::string::npos;
}

ScriptSource script(int32_t id, fixtures::ScriptNode root, std::string name = "") {
  ScriptSource s;
  s.id = id;
  s.root = std::move(root);
  s.name = std::move(name);
  return s;
}

}  // namespace

TEST(ScriptFormatting, PercentCodesAndTheirReports) {
  LogCapture log;
  EXPECT_EQ(format_with("a%%b%d", {7}), "a%b7");
  EXPECT_EQ(format_with("a%%b%d", {}), "a%b%d");
  EXPECT_TRUE(logged(log, "cmd772: There are only 2 formatting arguments, but format string has more "
                           "codes than that:\na%%b%d"));
  EXPECT_EQ(format_with("%b|%b|%b", {256, 255, 0}), "1 00000000| 11111111|0");
  EXPECT_EQ(format_with("%x %o %c%s", {-1, 8, 65, 2}), "ffffffff 10 A");
  EXPECT_EQ(format_with("%c%q!", {300, 5}), "!");
  EXPECT_TRUE(log.contains("cmd772: invalid %c character code 300 (range 0 to 255)"));
  EXPECT_EQ(format_with("end%", {1}), "end%");
  EXPECT_TRUE(logged(log, "cmd772: Found lone % at end of format string:\nend%"));
  EXPECT_TRUE(logged(log, "cmd772: There were more arguments (3) than were needed (only 2):\nend%"));
  EXPECT_EQ(format_with("%d", {1, 2}), "1");
  EXPECT_TRUE(logged(log, "There were more arguments (4) than were needed (only 3):\n%d"));
}

TEST(ScriptFormatting, PaddingIsBuiltByHandAndSlotsStayWithinTheLimit) {
  EXPECT_EQ(pad_number(42, 5, true), "00042");
  EXPECT_EQ(pad_number(-42, 5, true), "-0042");
  EXPECT_EQ(pad_number(42, -5, true), "42   ");
  EXPECT_EQ(pad_number(12345, 3, false), "12345");
  EXPECT_EQ(pad_number(7, INT32_MIN, false).size(), size_t(max_plotstring_length));
  EXPECT_EQ(pad_number(7, INT32_MAX, false, 10), "         7");

  LogCapture log;
  run_in_command([] {
    set_plotstring_text(4, std::string(size_t(max_plotstring_length) - 2, 'x'));
    append_plotstring_text(4, "abcd");
    EXPECT_EQ(plotstrings[4].text.size(), size_t(max_plotstring_length));
    EXPECT_EQ(plotstrings[4].text.substr(plotstrings[4].text.size() - 3), "xab");
    // appendnumber with a huge width on a string near the limit.
    std::vector<int32_t> args = {4, 1, INT32_MAX};
    plotstrings[4].text.resize(10);
    command_args = args.data();
    command_argc = 3;
    run_builtin_command(213);
    EXPECT_EQ(plotstrings[4].text.size(), size_t(max_plotstring_length));
    EXPECT_EQ(command_result, int32_t(max_plotstring_length));
  });
  EXPECT_EQ(log.count("more than the limit of 5000000; it is cut"), 2);
  EXPECT_TRUE(log.contains("Scripterr(errlvl=5 invalid call):  cmd772: string 4 would grow to 5000002 bytes"));
  plotstrings[4].text.clear();
}

TEST(ScriptWaits, WaitForKeyConvertsOldKeyNumbers) {
  // The stored wait argument is the key the script then waits for.
  struct Case {
    int32_t key;
    bool old_archive;
    int32_t waits_for;
    bool warns;
  };
  for (const Case& c : {Case{99, true, -1, false}, Case{7, true, -1, true}, Case{2, true, -4, false},
                        Case{99, false, 99, false}, Case{2, false, 2, false}, Case{-6, true, -6, false}}) {
    ScriptSet set;
    set.scripts.push_back(script(1, do_({cmd(9, {n(c.key)})})));
    ScriptEnv env(set);
    plotscr_3u_or_later = !c.old_archive;
    LogCapture log;
    trigger_script(1, 0, false, "test", "", mainFibreGroup, 0);
    env.tick();
    ASSERT_GE(nowscript, 0) << c.key;
    EXPECT_EQ(scriptinsts[nowscript].waiting, 1);
    EXPECT_EQ(scriptinsts[nowscript].waitarg, c.waits_for) << c.key;
    EXPECT_EQ(log.count("You wrongly passed a scancode (eg. key:space) to the 'wait for key' command."),
              c.warns ? 1 : 0)
        << c.key;
  }
  plotscr_3u_or_later = false;
}

TEST(ScriptTimers, CountingExpiryStringsAndMenus) {
  ScriptSet set;
  set.scripts.push_back(script(5, do_({setvar(gref(0), add(g(0), n(1))), setvar(gref(1), l(0))})));
  set.scripts[0].locals = 1;
  set.scripts[0].args = 1;
  ScriptEnv env(set);
  reset_timers();
  // Count 0, speed 1: expires on its first tick.
  timers[2] = ScriptTimer{.count = 0, .speed = 1, .trigger = 5};
  gameplay_tick_count = 77;
  dotimers(0);
  EXPECT_EQ(timers[2].speed, ~1);
  EXPECT_EQ(timers[2].finish_tick, 77);
  env.tick();
  EXPECT_EQ(global_variables[0], 1);
  EXPECT_EQ(global_variables[1], 2);   // "id": the timer's number

  // Count 3, speed 18 with a string: the script runs after 4 x 18 ticks, and
  // during the last 18 the string shows the time of count 0.
  reset_timers();
  timers[0] = ScriptTimer{.count = 3, .speed = 18, .trigger = 5, .arguments = std::vector<int32_t>{40},
                          .string = 8};
  int32_t ticks = 0;
  while (global_variables[0] == 1 && ticks < 200) {
    dotimers(0);
    env.tick();
    ticks++;
    if (ticks == 3 * 18 + 1) {
      EXPECT_EQ(plotstrings[7].text, seconds2str(0, " %m: %S"));
    }
  }
  EXPECT_EQ(ticks, 4 * 18);
  EXPECT_EQ(global_variables[1], 40);   // the stored argument

  // In a pausing menu only timers with flag 4 advance.
  reset_timers();
  timers[0] = ScriptTimer{.count = 5, .speed = 10};
  timers[1] = ScriptTimer{.count = 5, .speed = 10, .flags = 4};
  dotimers(2);
  EXPECT_EQ(timers[0].ticks, 0);
  EXPECT_EQ(timers[1].ticks, 1);

  // A game-over timer stops the later ones in that tick.
  reset_timers();
  timers[0] = ScriptTimer{.count = 0, .speed = 1, .trigger = -2};
  timers[1] = ScriptTimer{.count = 5, .speed = 10};
  gameover_flag = false;
  dotimers(0);
  EXPECT_TRUE(gameover_flag);
  EXPECT_EQ(timers[1].ticks, 0);
  gameover_flag = false;
  reset_timers();
  plotstrings[7].text.clear();
}

TEST(ScriptLog, QueuedStartsAndFinishedLines) {
  ScriptSet set;
  set.scripts.push_back(script(1, do_({}), "first"));
  set.scripts.push_back(script(2, do_({wait(1)}), "second"));
  ScriptEnv env(set);
  script_logging = true;
  LogCapture log;
  trigger_script(1, 0, false, "test", "", mainFibreGroup, 0);
  trigger_script(2, 0, false, "test", "here", mainFibreGroup, 0);
  env.tick();
  env.tick();
  script_logging = false;
  // The entries go to script_log.txt beside the debug log.
  const std::string text = read_file(log_dir + "script_log.txt");
  const size_t first = text.find("+first() test script");
  const size_t queued = text.find(" (queued)");
  const size_t second = text.find("+second() test script, here");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(queued, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, queued);
  EXPECT_LT(queued, second);
  EXPECT_TRUE(has(text, " ... finished") || has(text, "-second finished")) << text;
  EXPECT_TRUE(has(text, "-first finished") || has(text, "*first started")) << text;
}

TEST(ScriptProfiling, RecursionShowsGarbageCountsWhenTimingResumes) {
  // Script 1 calls itself once, then the inner call pauses and resumes the
  // profiler as the stuck-script dialog does.
  ScriptSet set;
  set.scripts.push_back(
      script(1, do_({if_(eq(g(0), n(0)), {setvar(gref(0), n(1)), call(1)}, {cmd(test_command_id)})})));
  ScriptEnv env(set);
  register_command(test_command_id, [] {
    stop_script_timing();
    start_script_timing();
  });
  script_profiling = true;
  LogCapture log;
  env.run(1);
  script_profiling = false;
  EXPECT_TRUE(log.contains("Garbage calls_in_stack=1 value for script 1"));
  ScriptData* data = get_script_data(1);
  ASSERT_NE(data, nullptr);
  EXPECT_GE(data->self_time, 0.0);
  reset_script_profiling();
}

TEST(ScriptProfiling, CommandZeroIsCountedButNotTimed) {
  ScriptSet set;
  set.scripts.push_back(script(1, do_({cmd(0), cmd(0), cmd(216, {n(1)})})));
  ScriptEnv env(set);
  reset_script_profiling();
  command_profiling = true;
  env.run(1);
  command_profiling = false;
  EXPECT_EQ(command_profiles[0].count, 2);
  EXPECT_EQ(command_profiles[0].total_time, 0);
  EXPECT_EQ(command_profiles[216].count, 1);
  reset_script_profiling();
}

namespace {

// The profile of a script after a run with script profiling on.
struct Profile {
  int32_t starts = 0, in_chain = 0;
  double self = 0, total = 0;
};
Profile profile_of(int32_t id) {
  const ScriptData* s = get_script_data(id);
  return s ? Profile{s->starts, s->calls_in_stack, s->self_time, s->total_time} : Profile{};
}

}  // namespace

TEST(ScriptProfiling, TriggeredScriptsAreTimedByTheSteps) {
  // 1 waits three ticks, started from the fibre queue outside the
  // interpreter as the main loop starts it. 2 starts 3 as a new fibre from
  // inside a command (3 runs to its end above the suspended 2), then stops
  // every script from a second command.
  ScriptSet set;
  set.scripts.push_back(script(1, do_({wait(3)})));
  set.scripts.push_back(script(2, do_({cmd(test_command_id, {n(1)}), cmd(test_command_id, {n(2)})})));
  set.scripts.push_back(script(3, do_({setvar(gref(0), add(g(0), n(1)))})));
  ScriptEnv env(set);
  register_command(test_command_id, [] {
    if (command_args[0] == 1) {
      runscript(3, true, false, "test");
    } else {
      killallscripts();
      EXPECT_FALSE(script_timing_running);
    }
  });
  reset_script_profiling();
  script_profiling = true;
  LogCapture log;
  const double before = profiling_now();
  EXPECT_GE(env.run(1), 3);
  const double wall = profiling_now() - before;
  env.run(2);
  script_profiling = false;

  const Profile waited = profile_of(1);
  EXPECT_EQ(waited.starts, 1);
  EXPECT_EQ(waited.in_chain, 0);
  EXPECT_GE(waited.self, 0.0);
  EXPECT_LE(waited.self, wall);
  EXPECT_GE(waited.total, waited.self);
  for (int32_t id : {2, 3}) {
    const Profile p = profile_of(id);
    EXPECT_EQ(p.starts, 1) << id;
    EXPECT_EQ(p.in_chain, 0) << id;
    EXPECT_GE(p.self, 0.0) << id;
    EXPECT_LT(p.self, 60.0) << id;
    EXPECT_GE(p.total + 1e-9, p.self) << id;
  }
  EXPECT_EQ(global_variables[0], 1);
  EXPECT_FALSE(script_timing_running);
  EXPECT_FALSE(log.contains("Garbage calls_in_stack")) << log.text();
  reset_script_profiling();
}

TEST(ScriptProfiling, TheDebuggerCommandPausesTimingAndResumesIt) {
  // Command 714 opens the debugger (here its stop hook) with the clocks
  // stopped; the script's next command finds them running again.
  static std::vector<bool> running;
  running.clear();
  ScriptSet set;
  set.scripts.push_back(script(1, do_({cmd(714), cmd(test_command_id)})));
  ScriptEnv env(set);
  register_command(test_command_id, [] { running.push_back(script_timing_running); });
  script_debugger_stop_hook = [] { running.push_back(script_timing_running); };
  reset_script_profiling();
  script_profiling = true;
  env.run(1);
  script_profiling = false;
  script_debugger_stop_hook = nullptr;
  reset_script_debugger();
  EXPECT_EQ(running, (std::vector<bool>{false, true}));
  reset_script_profiling();
}
