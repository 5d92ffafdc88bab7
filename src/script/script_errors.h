// Script errors by level: the player's threshold and ignore list, the log
// line, the dialog; and the names that the messages use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_script.h"  // scripterr_filtered, interpreter_context_name

struct ScriptData;
struct ScriptFrame;

enum ScriptErrLevel : int {
  serrInfo = 1,
  serrWarn = 2,
  serrSuspicious = 3,
  serrBound = 4,
  serrBadOp = 5,
  serrMajor = 6,
  serrCorrupt = 7,
  serrBug = 8,
};
// "info", "warning", ... "bug"; "" outside 1 to 8.
std::string script_error_caption(int level);

// Reports at or below the threshold are dropped (the "errlvl" option).
extern int32_t err_suppress_lvl;
// Position codes (script number * 100000 + node) and message hashes.
extern std::vector<int32_t> ignored_script_errors;

// Logs a report and, by level and settings, shows it.
void scripterr(const std::string& message, int level, Slice* context_slice = nullptr);
// Writes how often the last shown report repeated without being written,
// when it did; the interpreter calls it at the end of each tick's run.
void log_script_error_repeats();
bool is_ignored_script_error(const std::string& message);
// Name of the running built-in command, or "(no command)".
std::string current_command_name();
// The name of a node for messages.
std::string scriptcmdname(int32_t kind, int32_t id, const ScriptData* script);
std::string script_lookup_local_name(int32_t var_id, const ScriptData& script);
std::string script_var_name(int32_t var_id, const ScriptData& script);
std::string script_var_ref_name(int32_t reference, const ScriptData& script);
// The node of the frame whose source position messages show, or 0.
int32_t script_node_srcpos(ScriptFrame& frame);
