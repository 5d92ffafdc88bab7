// The debug log "g_debug.txt": one plain-text log per process, opened and
// closed for every line, with the start-up text held in memory.
#pragma once
#include <string>

// Folder of the log files, ending in the path separator.
extern std::string log_dir;
// High-resolution timer value taken as the first step of start-up; 0 before.
extern double program_start_time;
// True from program start until the game's own log has started.
extern bool debug_in_startup;
// Lines logged while debug_in_startup is true, each followed by CR LF.
extern std::string startup_debug_text;
// Absolute path of the log that end_debug last kept; empty otherwise.
extern std::string kept_log_path;

void debugline(const std::string& message);
void debug(const std::string& message);        // "! " + message, counted as an error
void debugerror(const std::string& message);   // "! Error: " + message
void early_debug(const char* message);         // memory only, before the log exists
int open_write_debug_log();                    // file number or 0
void start_debug_log(const std::string& title);
void end_debug();
void archive_log_file(const std::string& log_path, const std::string& archive_path);

// Inspection, for the exit routine and tests.
bool debug_log_has_errors();
int debug_log_error_count();
// Puts the log's whole state back to how a new process starts (tests only).
void reset_debug_log_state();
