/*
 * Turns the counters the interpreter collects, per script and per command, into tables in the
 * debug log. The script report measures the clock's cost first, adds up the loaded scripts'
 * figures and prints two tables; with command profiling on it then passes a total without
 * measuring cost to the command report. That one sorts record numbers instead of records, because
 * a command's place in command_profiles is its id. Choosing the command to follow and clearing the
 * counters work on the same shared state, so a clear empties what the next report shows.
 */
#include "debug/script_profiling_report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/needs_script.h"
#include "core/strutil.h"
#include "script/needs_debug.h"
#include "script/script_cache.h"
#include "script/script_names.h"
#include "script/script_profiling.h"

namespace {

// compare_double_at_8 gets untyped pointers, so without this check a moved field would silently
// sort by the wrong bytes.
static_assert(offsetof(CommandProfile, total_time) == 8, "the sort reads the time at byte 8");

// A number with printf's fixed notation, right- or left-aligned in width;
// a division by zero prints as the formatter gives it ("inf", "nan").
std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}
// Text already as wide as the column comes back whole: the row shifts but no digit is lost, and
// the unsigned subtraction cannot wrap.
std::string right(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string left(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}
std::string R(double v, size_t width, int decimals) { return right(fixed(v, decimals), width); }
std::string R(int64_t v, size_t width) { return right(std::to_string(v), width); }

// Walks the chain of each cache bucket. The pointers are borrowed from the cache, so the list must
// not outlive a script's removal.
std::vector<ScriptData*> loaded_scripts() {
  std::vector<ScriptData*> all;
  for (ScriptData* bucket : script_cache)
    for (ScriptData* s = bucket; s; s = s->next) all.push_back(s);
  return all;
}

// A reload negates the id of a running script whose file has changed; -12 is still looked up as
// script 12.
std::string script_label(const ScriptData& s) { return scriptname(s.id < 0 ? -s.id : s.id); }

}  // namespace

int compare_double_at_8(const void* a, const void* b) {
  double x = 0, y = 0;
  std::memcpy(&x, static_cast<const char*>(a) + 8, sizeof x);
  std::memcpy(&y, static_cast<const char*>(b) + 8, sizeof y);
  return x < y ? -1 : x > y ? 1 : 0;
}

void sort_record_indices(std::vector<int32_t>& indices, const void* base, int32_t count, int32_t record_size,
                         RecordComparator compare) {
  // The indices are output only: their old contents are not read, and the vector grows if it is
  // shorter than count but does not shrink.
  if (count == 0) count = int32_t(indices.size());
  if (count <= 0 || record_size <= 0) return;
  indices.resize(size_t(std::max<int64_t>(count, int64_t(indices.size()))));
  const char* const b = static_cast<const char*>(base);
  std::vector<const char*> scratch(static_cast<size_t>(count), nullptr);
  for (int32_t i = 0; i < count; ++i) scratch[size_t(i)] = b + int64_t(i) * record_size;
  // Pointers are sorted while the records stay in place. Records that compare equal may come out
  // in any order.
  std::sort(scratch.begin(), scratch.end(), [&](const char* x, const char* y) { return compare(x, y) < 0; });
  // The distance from the base gives the record number back: with 24-byte records, a pointer 72
  // bytes in is record 3.
  for (int32_t i = 0; i < count; ++i) indices[size_t(i)] = int32_t((scratch[size_t(i)] - b) / record_size);
}

// Takes the best of five trials, since an interruption by the system can only make a trial look
// slower than the clock is.
double timer_overhead() {
  double best = 1e99;
  for (int trial = 0; trial < 5; ++trial) {
    const double t0 = profiling_now();
    double value = 0;
    double t = t0;
    int32_t readings = 0;
    bool done = false;
    while (readings < 2000) {
      t = profiling_now();
      ++readings;
      // Elapsed time is tested only at every 256th reading. At 1 us a reading, the trial ends at
      // 1024 readings, the first multiple past 1 ms; a clock of 0.1 us never gets there and runs
      // to 2000.
      if (readings % 256 == 0 && t - t0 > 0.001) {
        value = (t - t0) / readings;
        done = true;
        break;
      }
    }
    if (!done) value = (t - t0) / 2000;
    best = std::min(best, value);
  }
  return best;
}

void command_profiling_report(double total, double overhead) {
  // Takes one clock reading per call off each command, writing the result back into the table. The
  // floor of 0 is for very short commands, where the estimate can exceed the measured time.
  for (CommandProfile& c : command_profiles) c.total_time = std::max(0.0, c.total_time - c.count * overhead);
  std::vector<int32_t> order(command_profiles.size());
  sort_record_indices(order, command_profiles.data(), int32_t(command_profiles.size()), int32_t(sizeof(CommandProfile)),
                      compare_double_at_8);
  debug("=== Command profiling ===");
  debug("'%time' shows the % of total script interpreter time spent in the command.");
  debug("'time' is the total time spent in the command.");
  debug("'#calls' is the number of times called.");
  debug("");
  debug(" %time       time   time/call      #calls  command name");
  // The order is ascending, so it is read from the back to put the slowest first. The stop at a
  // count of 0 also protects the time per call from a division by zero.
  for (size_t i = order.size(); i-- > 0;) {
    const int32_t id = order[i];
    const CommandProfile& c = command_profiles[size_t(id)];
    if (c.count == 0) break;
    // Times are kept in seconds: 0.002 over 4 calls prints as 2ms and 500.00us.
    debug(R(c.total_time * 100 / total, 6, 2) + R(c.total_time * 1000, 9, 0) + "ms" +
          R(c.total_time * 1000000 / c.count, 10, 2) + "us" + R(int64_t(c.count), 12) + "  " + commandname(id));
  }
  debug("");
}

void script_profiling_report() {
  const double overhead = timer_overhead();
  std::vector<ScriptData*> scripts = loaded_scripts();
  std::stable_sort(scripts.begin(), scripts.end(),
                   [](const ScriptData* a, const ScriptData* b) { return a->self_time > b->self_time; });
  // The total sums self_time, which leaves out called scripts. Summing total_time would count
  // nested calls more than once, so the percentages in the second table can add up to more than
  // 100.
  double total = 0;
  int64_t measurements = 0, command_calls = 0;
  for (const ScriptData* s : scripts) {
    total += s->self_time;
    measurements += s->timing_count;
    command_calls += s->commands_run;
  }
  const bool commands = command_profiling;
  const bool followed = watched_command_id != 0;
  for (const char* line :
       {"=== Script profiling information ===", "'%time' shows the percentage of the total time spent in this script.",
        "'time' is the time spent in the script (and built-in commands it called).",
        "'childtime' is the time spent in a script and all scripts it called, and all",
        "  scripts called from those, and so on.", "'cmdtime' (if command profiling) is time spent in builtin commands",
        "'#calls' is the number of times the script ran.",
        "'#cmds' (if command profiling) is number of calls to builtin commands.",
        "'type' (in second table) is the way that a script was last triggered",
        "'#calls & time for...' is shown if profiling a specific command, showing how",
        "  much it was used by that script", "", "ms is milliseconds (0.001 seconds), us is microseconds (0.000001 seconds)",
        ""})
    debug(line);
  debug("Total time recorded in interpreter: " + fixed(total, 3) + "sec");
  debug("(Timer overhead = " + fixed(overhead * 1000000, 2) + "us per measurement)");
  debug("(Estimated time wasted script profiling: " + fixed(double(measurements) * overhead, 3) + "sec)");
  if (commands)
    debug("(Estimated time wasted command profiling: " + fixed(2 * double(command_calls) * overhead, 3) + "sec)");
  debug("");
  debug("  -- All scripts sorted by time --");
  if (commands) {
    std::string header = " %time       time    cmdtime   childtime    time/call    #calls     #cmds  script name ";
    // The heading "script name " and these 14 blanks fill 26 columns: the 25 of the name and the
    // blank before the followed command's count.
    if (followed) header += std::string(14, ' ') + "#calls &  time for " + commandname(watched_command_id);
    debug(header);
  } else {
    debug(" %time       time  childtime    time/call    #calls   script name");
  }
  for (const ScriptData* s : scripts) {
    std::string row = R(s->self_time * 100 / total, 6, 2) + R(s->self_time * 1000, 9, 1) + "ms";
    if (commands) row += R(s->command_time * 1000, 9, 1) + "ms";
    row += R(s->total_time * 1000, 10, 1) + "ms" + R(s->self_time * 1000000 / s->starts, 11, 0) + "us" +
           R(int64_t(s->starts), 10);
    if (commands) row += "  " + R(int64_t(s->commands_run), 8);
    row += "  " + left(script_label(*s), 25);
    if (followed) row += " " + R(int64_t(s->watched_count), 6) + " " + R(s->watched_time * 1000, 5, 1) + "ms";
    debug(row);
  }
  debug("");
  debug("  -- Triggered scripts sorted by childtime --");
  debug("%chdtime   chdtime  chdtime/call    #calls                type  script name");
  std::vector<ScriptData*> triggered;
  for (ScriptData* s : scripts)
    if (!s->trigger_name.empty()) triggered.push_back(s);
  std::stable_sort(triggered.begin(), triggered.end(),
                   [](const ScriptData* a, const ScriptData* b) { return a->total_time > b->total_time; });
  for (const ScriptData* s : triggered)
    debug(R(s->total_time * 100 / total, 6, 2) + R(s->total_time * 1000, 10, 0) + "ms" +
          R(s->total_time * 1000 / s->starts, 12, 1) + "ms" + R(int64_t(s->starts), 10) + right(s->trigger_name, 20) +
          "  " + script_label(*s));
  debug("");
  // Each script measurement costs one clock reading and each command call two: 100 measurements
  // and 450 calls take 1000 readings off the total.
  if (commands) command_profiling_report(total - double(measurements + 2 * command_calls) * overhead, overhead);
}

bool choose_profiled_command(const std::string& answer) {
  int32_t id = 0;
  // A number outside the id range is not refused here but goes on to the name search as text.
  if (parse_int(answer, id, true) && id >= 0 && id <= max_command_id) {
    watched_command_id = id;
    return true;
  }
  std::string name;
  // Only blanks are dropped, not tabs. The cast matters because tolower is undefined for negative
  // char values.
  for (char c : answer)
    if (c != ' ') name += char(std::tolower(uint8_t(c)));
  for (int32_t i = 0; i <= max_command_id; ++i) {
    if (commandname(i) == name) {
      watched_command_id = i;
      return true;
    }
  }
  notification(name +
               " is not a builtin command name or ID. Some commands in the Dictionary are actually scripts; check "
               "plotscr.qld.");
  watched_command_id = 0;
  return false;
}

bool prompt_profiled_command() {
  std::string answer;
  if (!prompt_for_string(answer, "ID (see plotscr.qld) or name of a script command to profile?", 60)) {
    // A cancelled prompt also ends the following of an earlier command, as 0 means none is
    // followed.
    watched_command_id = 0;
    return false;
  }
  return choose_profiled_command(answer);
}

void clear_script_profiling() {
  // Both conditions are needed to refuse: with profiling off, the counters can be cleared even in
  // the middle of a script.
  if (script_profiling && interpreter_active) return;
  command_profiles.fill(CommandProfile{});
  for (ScriptData* s : loaded_scripts()) {
    s->starts = 0;
    s->timing_count = 0;
    s->calls_in_stack = 0;
    s->entry_time = 0;
    s->self_time = 0;
    s->total_time = 0;
    s->commands_run = 0;
    s->command_time = 0;
    s->watched_count = 0;
    s->watched_time = 0;
    // Without a trigger name the script stays out of the triggered table until a new one is
    // recorded.
    s->trigger_name.clear();
  }
}
