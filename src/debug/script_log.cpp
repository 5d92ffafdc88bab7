/*
 * Writes a text log of script activity, made of entries and of lines that close a tick.
 * start_script_log fixes the path, replaces the old file and turns script_logging on; a failed
 * open or write turns it off again. Log text passes through script_log_out, which appends it and
 * notes in ls.written_since_tick that the tick has output. script_log_tick reads that note to
 * decide whether a tick without entries still deserves a line, then clears it for the next tick.
 */
#include "debug/script_log.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/timers.h"
#include "debug/script_log_state.h"
#include "game/main_loop_requests.h"
#include "script/fibres.h"
#include "script/script_names.h"
#include "script/script_profiling.h"
#include "script/script_stack.h"
#include "storage/folders.h"

namespace script_log_state {
LogState ls;
}
using script_log_state::ls;

namespace {

std::string file_name_of(const std::string& path) {
  std::string p = path;
  while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  const size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

// "MM-DD-YYYY hh:mm:ss" of the local time now (a date serial counts days
// from 30 December 1899).
std::string date_time_text() {
  const double serial = now_date_serial();
  int64_t days = int64_t(std::floor(serial));
  int64_t seconds = std::llround((serial - double(days)) * 86400.0);
  // Just before midnight rounding can reach a full 86400; it is carried to the next day so that
  // the clock never shows 24:00:00.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  // Days since 1970-01-01 to a civil date.
  const int64_t z = days - 25569 + 719468;
  // Years run from March here, so that the leap day comes last, and an era is the calendar's
  // 400-year cycle of 146097 days. Serial 25569.5 gives z 719468, era 4, year of era 369 and day
  // 306, which is 01-01-1970 12:00:00.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", int(month), int(day), int(year),
                int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
  return text;
}

std::string wait_text() {
  const ScriptInst* inst = curvm.inst;
  if (!inst) return "";
  if (inst->waiting == 1) return "waiting on " + commandname(inst->curvalue) + " in " + scriptname(inst->id);
  if (inst->waiting == 2)
    return "waiting " + std::to_string(inst->waitarg) + " ticks in " + scriptname(inst->id);
  return "";
}

}  // namespace

std::string script_log_path() {
  // Only ever the log folder's own file: the name is fixed. Starting the
  // log fixes the folder; before that it follows the log folder.
  return ls.path.empty() ? add_trailing_slash(log_dir) + "script_log.txt" : ls.path;
}


// Doesn't look at script_logging, so callers test it first. The file is opened and closed for each
// text, which leaves it complete on disk between calls.
void script_log_out(const std::string& text) {
  std::string converted;
  converted.reserve(text.size() + 8);
  for (char c : text) {
    // Lines end in CR LF on every platform: the stream is binary, so it converts nothing itself.
    if (c == '\n') converted += '\r';
    converted += c;
  }
  std::ofstream out(script_log_path(), std::ios::binary | std::ios::app);
  if (!out) {
    script_logging = false;
    return;
  }
  out << converted;
  out.flush();
  if (!out) script_logging = false;
  ls.written_since_tick = true;
}

void script_log_out_if_enabled(const std::string& text) {
  if (script_logging) script_log_out(text);
}

// Instances without a logged start get no column: one that has run, one not logged and one not yet
// run give "| : ". An upto of -2 stands for the instances below the topmost, and -1 gives only the
// indent.
std::string script_log_entry_text(int32_t upto, int32_t indent) {
  if (upto == -2) upto = nowscript - 1;
  std::string text(size_t(indent > 0 ? indent : 0), ' ');
  for (int32_t i = 0; i <= upto && i < max_script_levels; ++i) {
    const ScriptInst& inst = scriptinsts[i];
    if (!inst.started_logged) continue;
    text += inst.has_run ? "| " : ": ";
  }
  return text;
}

void start_script_log() {
  ls.path = add_trailing_slash(log_dir) + "script_log.txt";
  std::error_code ec;
  std::filesystem::remove(ls.path, ec);
  {
    // A trial opening that also creates the file; the block closes it before script_log_out opens
    // it again.
    std::ofstream out(ls.path, std::ios::binary | std::ios::app);
    if (!out) {
      script_logging = false;
      notification("Could not open " + ls.path + ". Script logging disabled.");
      return;
    }
  }
  // Set before the header is written, because a failed write there turns logging off and that has
  // to last.
  script_logging = true;
  std::string name = getdisplayname(file_name_of(game_path));
  const char* const lines[] = {
      "",
      "Solid lines '|' show triggered scripts which have already started running but are",
      "waiting or paused due to either another script which was triggered (indicated by a",
      "line to its right) or while waiting for a script they called (called scripts aren't",
      "shown, only triggered scripts are).",
      "Dotted lines ':' show triggered scripts which have not even had a chance to start.",
      "(...as above...) means that a script continues waiting multiple ticks for the same reason.",
      "",
      " Symbols in front of script names:",
      "+ -- A script was triggered (queued), possibly also started, possibly also finished",
      "! -- As above, but triggered as a side effect of something the script above it did,",
      "     such as running \"close menu\", interrupting that script.",
      "     (Note: ! is used only if the command didn't cause an implicit 'wait')",
      "* -- A queued script was started, possibly also finished",
      "- -- A previously started script finished",
      "",
  };
  std::string header = "Script trigger log for " + name + ", " + date_time_text() + "\n";
  for (const char* line : lines) header += std::string(line) + "\n";
  script_log_out(header);
  ls.written_since_tick = false;
}

void script_log_tick() {
  if (!script_logging) {
    ls.written_since_tick = false;
    return;
  }
  const std::string wait = wait_text();
  bool write = true;
  std::string shown = wait;
  // Without entries in the tick, a wait is written in full once, then as "...as above..." and from
  // the third tick on not at all; with no current script nothing is written. A tick with entries
  // always gets its line and leaves the repeat count as it is.
  if (!ls.written_since_tick) {
    if (!curvm.inst) {
      write = false;
    } else if (wait == ls.last_wait_text) {
      ls.repeat_count++;
      if (ls.repeat_count == 2) shown = "...as above...";
      else if (ls.repeat_count >= 3) write = false;
    } else {
      ls.last_wait_text = wait;
      ls.repeat_count = 1;
    }
  }
  if (write) {
    // At most five digits, filled up to six characters: tick 123456 is shown as "23456 ".
    std::string tick = std::to_string(gameplay_tick_count % 100000);
    tick.resize(6, ' ');
    std::string line = "\ntick " + tick + script_log_entry_text(nowscript, 0);
    if (!shown.empty()) line += "     (" + shown + ")";
    script_log_out(line);
  }
  // Has to follow script_log_out, which sets the flag for the tick's own line as well.
  ls.written_since_tick = false;
  forget_last_logged_script();
}

void script_log_game_ended() {
  if (script_logging) script_log_out("\n--- Game ended ---\n\n");
  gameplay_tick_count = 0;
  // With the count at 0 an unchanged wait text is written in full once more in the next game,
  // although last_wait_text is kept.
  ls.repeat_count = 0;
}
