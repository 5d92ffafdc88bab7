// Child processes: starting support programs, watching, killing and waiting
// for them, the interactive spawn_and_wait with its "Please wait" box, and
// opening a document with the user's associated program.
//
// Programs are started from an argument vector, never through a shell: the
// argument string is split with split_command_line (core/cmdline_quote.h),
// so an argument quoted with escape_filename arrives whole, whatever it
// holds. Main thread only.
#pragma once
#include <string>
#include <vector>

// One started process. Made by the open functions; cleanup_process and
// wait_for_process free it and null the holder's pointer. A null pointer
// means no process.
struct ProcessHandle {
  int pid = 0;
  bool ended = false;   // reaped: exit_code holds its result
  int exit_code = 0;
};

// Exit codes are the program's exit status; a program ended by a signal
// gives 128 + the signal number (the shell's convention), one ended by
// kill_process 1.
// Reported by wait_for_process for a process it killed at its time-out.
constexpr int kProcessTimedOut = -2;
// Reported for a process that was never started: no exit status of a real
// process is negative here.
constexpr int kProcessNotStarted = -1;

// Starts program with the arguments of the argument string; null when it
// cannot be started (logged as an error).
ProcessHandle* open_process(const std::string& program, const std::string& arguments);
// The same for a console program. There are no console windows here, so
// show_window (and the unused third value) change nothing.
ProcessHandle* open_console_process(const std::string& program, const std::string& arguments,
                                    int unused = 0, bool show_window = false);
// The same from a ready argument vector, with standard output and error
// written to the files named (each "" = shared with this process).
ProcessHandle* open_process_argv(const std::vector<std::string>& argv,
                                 const std::string& stdout_path = "",
                                 const std::string& stderr_path = "");

// -1 while the process runs; 0 when it has ended (then *exit_code, when
// given, receives its code), on error or for null.
int process_running(ProcessHandle* process, int* exit_code = nullptr);
// Ends the process (its code becomes 1) and waits up to 500 ms for it; the
// record stays. Null does nothing.
void kill_process(ProcessHandle* process);
// Frees the record and nulls the pointer; a process still running goes on
// by itself (and is reaped when it ends).
void cleanup_process(ProcessHandle*& process);
// Waits up to timeout_ms (negative = for ever) for the process; one still
// running then is killed and gives kProcessTimedOut. Frees the record, nulls the pointer and
// returns the exit code. A null pointer (a process that could not be
// started) gives kProcessNotStarted, and so does a wait that failed.
int wait_for_process(ProcessHandle*& process, int timeout_ms);

// Runs program until it ends. With a display, a "Please wait" box shows
// and the cancel key (ESC) kills the program ("User cancelled."); without
// one (headless, no back end, or the "console" back end) the program gets 5
// seconds. "" on success or an unreported failure, else a message for the
// user. pause_on_failure changes nothing on this platform: the program has
// no console window of its own to pause in.
std::string spawn_and_wait(const std::string& program, const std::string& arguments,
                           bool report_failure = true, int unused = 0,
                           bool pause_on_failure = false);

// Opens a file or address with the user's associated program (xdg-open);
// "" once that was started, else the error text.
std::string open_with_shell(const std::string& path);
