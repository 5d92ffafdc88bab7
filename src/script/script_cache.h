// The cache of loaded scripts, keyed by script number and shared by every
// running instance through a reference count. Idle code beyond a budget is
// purged, stale, long-idle and large scripts first.
#pragma once
#include <cstdint>

#include "script/script_data.h"

constexpr int32_t script_cache_buckets = 512;
constexpr int32_t script_cache_budget = 65536;       // idle words before a purge
constexpr int32_t script_cache_purge_target = 49152;

extern ScriptData* script_cache[script_cache_buckets];
extern int32_t numloadedscr;      // cached records
extern int32_t totalscrmem;       // loaded code words
extern int32_t unused_script_memory;  // loaded code words of unreferenced records
// Set by the profilers: no purge runs while either is on.
extern bool script_profiling;
extern bool command_profiling;

ScriptData* get_script_data(int32_t id);
// The file number, or 0.
int open_script_file(int32_t id, bool warn);
void purge_script_cache(int32_t target);
// Lowers the reference count; at 0 the code joins the idle words, and a
// purge runs when they are beyond the budget (never while profiling).
// Inline: every script call and return comes here.
inline void dereference_script(ScriptData& s) {
  s.refcount--;
  if (s.refcount != 0) return;
  if (s.code_loaded) unused_script_memory += s.code_size;
  if (!script_profiling && !command_profiling && unused_script_memory > script_cache_budget)
    purge_script_cache(script_cache_purge_target);
}
// Raises the reference count; at 1 the code leaves the idle words.
inline void reference_script(ScriptData& s) {
  if (++s.refcount == 1 && s.code_loaded) unused_script_memory -= s.code_size;
}
void delete_scriptdata(ScriptData* script);
// The purge score of one record.
double script_purge_score(const ScriptData& script);
void reset_script_state();
