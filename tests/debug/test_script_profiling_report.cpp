// The script and command profiling reports, the clock's cost, the choice of
// the followed command and the sorting helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_script.h"
#include "debug/script_profiling_report.h"
#include "fixtures/script_assembler.h"
#include "script/script_cache.h"
#include "script/script_names.h"
#include "script/script_profiling.h"
#include "support/log_capture.h"
#include "support/script_state_hooks.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;

namespace {

// The report's lines (the error-marked lines of the log) from the first
// line holding from.
std::vector<std::string> report_from(const LogCapture& log, const std::string& from) {
  // Searches from the top and keeps everything after the first match, so the indices the tests use
  // count from the matched line. The result is empty when no line matches, which is why the
  // callers check the size before they index.
  std::vector<std::string> lines = log.error_lines();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(from) != std::string::npos) return {lines.begin() + std::ptrdiff_t(i), lines.end()};
  return {};
}

// Ids 1 to 3, each script writing 1 to the global numbered by its own id. None of them waits.
fixtures::ScriptSet three_scripts() {
  fixtures::ScriptSet set;
  for (auto [id, name] : {std::pair{1, "main"}, std::pair{2, "helper"}, std::pair{3, "idle"}}) {
    fixtures::ScriptSource s;
    s.id = id;
    s.name = name;
    s.root = do_({writeglobal(n(id), n(1))});
    set.scripts.push_back(s);
  }
  return set;
}

// The arguments follow the report's column names: self_time is printed as time, total_time as
// childtime and starts as #calls. Overwriting the measured values makes the printed figures
// predictable.
void set_counters(ScriptData* s, double time, double childtime, int32_t calls, const std::string& kind) {
  s->self_time = time;
  s->total_time = childtime;
  s->starts = calls;
  s->timing_count = 0;
  s->commands_run = 0;
  s->trigger_name = kind;
}

}  // namespace

TEST(ScriptProfilingReport, TablesOfScriptsExactly) {
  ScriptEnv env(three_scripts());
  // Each script is run once before its counters are set, and set_counters then replaces whatever
  // that run recorded.
  for (int32_t id : {1, 2, 3}) env.run(id);
  set_counters(get_script_data(1), 0.5, 0.75, 2, "test");
  set_counters(get_script_data(2), 0.25, 0.25, 4, "");
  set_counters(get_script_data(3), 0, 0, 0, "");   // loaded, not run since
  LogCapture log;
  script_profiling_report();
  const std::vector<std::string> lines = report_from(log, "=== Script profiling information ===");
  ASSERT_GE(lines.size(), 27u) << log.text();
  EXPECT_EQ(lines[12], "ms is milliseconds (0.001 seconds), us is microseconds (0.000001 seconds)");
  // The sum of the self times, 0.5 + 0.25 + 0; childtime is not added in.
  EXPECT_EQ(lines[14], "Total time recorded in interpreter: 0.750sec");
  // Only the prefix is compared, because the overhead is measured on the machine running the test.
  EXPECT_EQ(lines[15].rfind("(Timer overhead = ", 0), 0u);
  EXPECT_EQ(lines[16], "(Estimated time wasted script profiling: 0.000sec)");
  EXPECT_EQ(lines[18], "  -- All scripts sorted by time --");
  EXPECT_EQ(lines[19], " %time       time  childtime    time/call    #calls   script name");
  // 0.5 of 0.75 seconds is 66.67 %, and 0.5 s over 2 calls is 250000 us.
  EXPECT_EQ(lines[20], " 66.67    500.0ms     750.0ms     250000us         2  main                     ");
  EXPECT_EQ(lines[21], " 33.33    250.0ms     250.0ms      62500us         4  helper                   ");
  // 0 calls: the per-call column is what the division gives.
  EXPECT_NE(lines[22].find("nan"), std::string::npos) << lines[22];
  EXPECT_EQ(lines[24], "  -- Triggered scripts sorted by childtime --");
  EXPECT_EQ(lines[25], "%chdtime   chdtime  chdtime/call    #calls                type  script name");
  // Here the per-call figure comes from childtime: 750 ms over 2 calls is 375.0 ms.
  EXPECT_EQ(lines[26], "100.00       750ms       375.0ms         2                test  main");
  set_counters(get_script_data(1), 0, 0, 0, "");
  set_counters(get_script_data(2), 0, 0, 0, "");
}

// With command profiling on and a command followed, the script table gains the cmdtime and #cmds
// columns and, after the script name, the followed command's calls and time. The second half
// checks the separate command table.
TEST(ScriptProfilingReport, CommandColumnsAndTheFollowedCommand) {
  ScriptEnv env(three_scripts());
  env.run(1);
  set_counters(get_script_data(1), 0.5, 0.5, 1, "test");
  get_script_data(1)->commands_run = 3;
  get_script_data(1)->command_time = 0.125;
  get_script_data(1)->watched_count = 2;
  get_script_data(1)->watched_time = 0.0625;
  command_profiling = true;
  // Command 1 is wait, the name that the last column's heading must show.
  watched_command_id = 1;
  LogCapture log;
  script_profiling_report();
  const std::vector<std::string> lines = report_from(log, "  -- All scripts sorted by time --");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], " %time       time    cmdtime   childtime    time/call    #calls     #cmds  script name " +
                          std::string(14, ' ') + "#calls &  time for wait");
  EXPECT_EQ(lines[2], "100.00    500.0ms    125.0ms     500.0ms     500000us         1         3  main"
                      "                           2  62.5ms");
  command_profiling = false;
  watched_command_id = 0;
  set_counters(get_script_data(1), 0, 0, 0, "");

  // The command table: largest time first, stopping at the first command
  // never called.
  reset_script_profiling();
  command_profiles[1] = {0, 0.010, 2};
  command_profiles[115] = {0, 0.002, 1};
  command_profiles[116] = {0, 0.030, 0};   // time without calls: never reached
  LogCapture commands;
  command_profiling_report(0.1, 0.0);
  // Comparing the whole list shows that commands 1 and 115 get no row either: 116 has the largest
  // time, so it sorts first, and its zero count ends the table before them.
  EXPECT_EQ(report_from(commands, "=== Command profiling ==="),
            (std::vector<std::string>{"=== Command profiling ===",
                                      "'%time' shows the % of total script interpreter time spent in the command.",
                                      "'time' is the total time spent in the command.",
                                      "'#calls' is the number of times called.", "",
                                      " %time       time   time/call      #calls  command name", ""}))
      << "a time without calls sorts last-first and ends the list at once";
  // Without this reset command 116 would still head the table and keep the next report empty.
  reset_script_profiling();
  command_profiles[1] = {0, 0.010, 2};
  command_profiles[115] = {0, 0.002, 1};
  LogCapture again;
  // The second argument is an overhead in seconds taken off once per call. Command 1 keeps 0.010 -
  // 2 * 0.001 = 0.008 s, which is 8 % of the 0.1 s total and 4000 us per call; command 115 keeps
  // 0.002 - 0.001 = 0.001 s.
  command_profiling_report(0.1, 0.001);
  const std::vector<std::string> rows = report_from(again, " %time       time");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "  8.00        8ms   4000.00us           2  wait");
  EXPECT_EQ(rows[2], "  1.00        1ms   1000.00us           1  " + commandname(115));
  EXPECT_EQ(rows[3], "");
  reset_script_profiling();
}

TEST(ScriptProfilingReport, TimerOverheadAndSorting) {
  const double overhead = timer_overhead();
  // A measured value, so it can only be held between bounds.
  EXPECT_GT(overhead, 0);
  EXPECT_LT(overhead, 0.001);

  // The key must stay the second member: the double before it puts it at byte 8, where
  // compare_double_at_8 reads.
  struct Record {
    double first;
    double key;
  };
  const Record records[] = {{0, 3.5}, {0, -1}, {0, 2}, {0, 3.5}};
  // The -1 entries show that the sort fills in the indices itself and needs no prepared order.
  std::vector<int32_t> order(4, -1);
  sort_record_indices(order, records, 0, int32_t(sizeof(Record)), compare_double_at_8);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  // Records 0 and 3 share the key 3.5, and the sort need not keep equal keys in their original
  // order.
  EXPECT_TRUE((order[2] == 0 && order[3] == 3) || (order[2] == 3 && order[3] == 0));
  EXPECT_EQ(compare_double_at_8(&records[0], &records[3]), 0);
  EXPECT_EQ(compare_double_at_8(&records[1], &records[2]), -1);
}

TEST(ScriptProfilingReport, ChoosingTheFollowedCommand) {
  LogCapture log;
  struct Case {
    std::string answer;
    bool chosen;
    int32_t id;
  };
  // An answer may be a command's number or its name, with case and a trailing blank ignored. 999
  // is a number but no command's ID, so it is refused like an unknown name.
  const Case cases[] = {{"999", false, 0}, {"wait", true, 1}, {"Wait ", true, 1}, {"12", true, 12}, {"foo", false, 0}};
  for (const Case& c : cases) {
    // A nonzero start value shows that a refused answer sets the ID to 0 instead of leaving the
    // previous choice in place.
    watched_command_id = 77;
    EXPECT_EQ(choose_profiled_command(c.answer), c.chosen) << c.answer;
    EXPECT_EQ(watched_command_id, c.id) << c.answer;
  }
  EXPECT_TRUE(log.contains("foo is not a builtin command name or ID. Some commands in the Dictionary are actually "
                           "scripts; check plotscr.qld."));
  EXPECT_TRUE(log.contains("999 is not a builtin command name or ID."));
  watched_command_id = 0;
}

// Clearing depends on interpreter_active: the first call, made while it is set, must leave the
// script's counters alone, and the same call after it is unset must zero both the script's
// counters and the command table.
TEST(ScriptProfilingReport, ClearingKeepsRunningScriptsCounters) {
  ScriptEnv env(three_scripts());
  env.run(1);
  set_counters(get_script_data(1), 0.5, 0.5, 1, "test");
  command_profiles[1] = {0, 0.010, 2};
  script_profiling = true;
  interpreter_active = true;
  clear_script_profiling();
  EXPECT_EQ(get_script_data(1)->self_time, 0.5) << "not while a script runs";
  interpreter_active = false;
  clear_script_profiling();
  // Switched off before the checks, since the flag is global and would otherwise stay on after
  // this test.
  script_profiling = false;
  EXPECT_EQ(get_script_data(1)->self_time, 0);
  EXPECT_EQ(get_script_data(1)->starts, 0);
  EXPECT_EQ(command_profiles[1].count, 0);
}
