// The script log "script_log.txt" in the log folder: which scripts were
// triggered, started, waited and finished, tick by tick, as columns of
// bars. The entry writers live with the interpreter; this holds the file,
// its header, the column prefix, the tick summary and the game end.
#pragma once
#include <cstdint>
#include <string>

#include "script/needs_debug.h"   // script_log_out, script_log_entry_text

// Recreates the file and writes its header; on failure a notice and
// logging off.
void start_script_log();
// Text when logging is on (the map, battle and fade entries).
void script_log_out_if_enabled(const std::string& text);
// Once per main-loop tick after the scripts ran.
void script_log_tick();
// The game was reset.
void script_log_game_ended();
// The path of the log file.
std::string script_log_path();
