/*
 * Finds compiled scripts by number, loading them from disk on first use, and drops idle ones to
 * save memory. A lookup walks one hash chain, and a miss links a new record before loading its
 * code. The lookup takes no reference, so a caller that keeps the pointer must count it before a
 * purge can run. The word totals have to change together with code_loaded and the reference count,
 * because purging decides by them.
 */
#include "script/script_cache.h"
#include "script/needs_debug.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_script.h"
#include "script/fibres.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_stack.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

ScriptData* script_cache[script_cache_buckets] = {};
int32_t numloadedscr = 0;
int32_t totalscrmem = 0;
int32_t unused_script_memory = 0;
bool script_profiling = false;
bool command_profiling = false;

namespace {

// Unreferenced code counts as idle from the moment it loads; the first reference_script takes it
// out again.
void code_loaded(ScriptData& s) {
  totalscrmem += s.code_size;
  if (s.refcount == 0) unused_script_memory += s.code_size;
}

bool load_code(ScriptData& s, int fnum) {
  if (!load_script_code(s, fnum)) return false;
  code_loaded(s);
  return true;
}

}  // namespace

int open_script_file(int32_t id, bool warn) {
  const std::string name = std::to_string(id);
  const std::string candidates[] = {script_temp_dir() + name + ".qlz",
                                    script_temp_dir() + name + ".qlx",
                                    add_trailing_slash(workingdir) + name + ".qlx"};
  for (const std::string& path : candidates) {
    if (!isfile(path)) continue;
    int fnum = 0;
    // A file that exists but fails to open is passed over for the next candidate.
    if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) == FILE_OK) return fnum;
  }
  if (warn)
    scripterr_filtered("script " + scriptname(id) +
                           " does not exist. (Maybe it was renumbered, and the script trigger "
                           "needs to be updated?)",
                       serrCorrupt);
  return 0;
}

ScriptData* get_script_data(int32_t id) {
  // The unsigned cast keeps the index in range for a negative id.
  ScriptData*& head = script_cache[uint32_t(id) % script_cache_buckets];
  for (ScriptData* s = head; s; s = s->next) {
    if (s->id != id) continue;
    // A record can be cached without code after a failed load; the code is then tried again from
    // the file.
    if (s->code_loaded) return s;
    const int fnum = open_script_file(id, true);
    if (!fnum) return nullptr;
    const bool ok = load_code(*s, fnum);
    file_close(fnum);
    return ok ? s : nullptr;
  }
  const int fnum = open_script_file(id, true);
  if (!fnum) return nullptr;
  ScriptData* s = read_script_data(fnum, id);
  if (!s) {
    file_close(fnum);
    return nullptr;
  }
  s->next = head;
  if (head) head->backptr = &s->next;
  s->backptr = &head;
  head = s;
  numloadedscr++;
  const bool ok = load_code(*s, fnum);
  file_close(fnum);
  return ok ? s : nullptr;
}

double script_purge_score(const ScriptData& s) {
  if (s.refcount > 0) return 1e9;
  if (s.id < 0) return -1e9;
  // Age is negative ticks of the use counter, and 64 words of code weigh as much as one tick: last
  // used 10 ticks ago with 640 words scores -10 - 10 = -20. Lower scores are purged first.
  int32_t a = s.last_use - script_use_counter;
  // Ages beyond 399 ticks, or a last use ahead of the counter, all count as 400.
  if (a < -399 || a > 0) a = -400;
  if (s.code_loaded) a -= s.code_size / 64;
  return a;
}

void purge_script_cache(int32_t target) {
  std::vector<std::pair<double, ScriptData*>> order;
  // Pointers are collected before anything is deleted, since deleting changes the chains being
  // walked.
  for (ScriptData* head : script_cache)
    for (ScriptData* s = head; s; s = s->next) order.emplace_back(script_purge_score(*s), s);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (target == 0) {
    for (auto& [score, s] : order) delete_scriptdata(s);
    return;
  }
  for (auto& [score, s] : order) {
    // Referenced records score highest and sort last, so the first one met ends the purge.
    if (s->refcount != 0 || unused_script_memory <= target) break;
    delete_scriptdata(s);
  }
}

void delete_scriptdata(ScriptData* s) {
  if (s->refcount != 0) {
    debug_at_level(errShowBug, "DELETE_SCRIPTDATA: nonzero refcount=" + std::to_string(s->refcount) +
                                 " for " + scriptname(s->id < 0 ? -s->id : s->id));
    return;
  }
  // The count is 0 here, so loaded code is in both totals and leaves both.
  if (s->code_loaded) {
    totalscrmem -= s->code_size;
    unused_script_memory -= s->code_size;
  }
  numloadedscr--;
  // backptr addresses whichever pointer leads to this record, the bucket head or the previous
  // record's next, so both cases unlink alike.
  if (s->backptr) *s->backptr = s->next;
  if (s->next) s->next->backptr = s->backptr;
  delete s;
}

void reset_script_state() {
  killallscripts();
  // The report reads the loaded scripts' counters, which go with them; the
  // scripts are stopped first so that their timing is complete.
  if (numloadedscr > 0) {
    if (script_profiling) script_profiling_report();
    purge_script_cache(0);
  }
  free_fibre_group();
}
