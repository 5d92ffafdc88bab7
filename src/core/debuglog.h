// The debug log "g_debug.txt": one plain-text log per process, written with
// one write per line (the file is kept open and looked at again before each
// line), with the start-up text held in memory.
//
// Every entry point may be called from any thread: writes to the file and to
// the start-up text are serialised, so lines from the input polling thread
// never interleave with the main thread's.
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

// Opens the log for appending. The result is not a file-layer number but a
// handle of the log's own (1 while a log stream is open, 0 when the log could
// not be opened or is over its size cap). Pass a non-zero handle to
// write_debug_log_handle and release it with close_debug_log_handle.
int open_write_debug_log();
// Writes text with every line break turned into CR LF (no line end added).
void write_debug_log_handle(int handle, const std::string& text);
void close_debug_log_handle(int handle);

// The title line " ----" + title + "----" begins a log in log_dir (an older
// log there goes to the archive first); the start-up text and the lines held
// while the log was suspended are written ahead of it.
void start_debug_log(const std::string& title);
void end_debug();

// From quitting a game until the next one's log starts, the lines logged
// are held back (in memory, up to a limit) so that the quit game's log ends
// with that game: the next game's log begins with them, and when the program
// ends first, resume_debug_log writes them where the log is.
void suspend_debug_log();
void resume_debug_log();
void archive_log_file(const std::string& log_path, const std::string& archive_path);

// The high-resolution seconds timer that program_start_time and the lines'
// time prefix are measured with.
double debug_clock_seconds();
// The time prefix "%4.1f  " of a line written that many seconds after start.
std::string debug_time_prefix(double seconds_since_start);

// The number of error lines logged so far.
int debug_log_error_count();
