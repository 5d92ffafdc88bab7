// Shell commands: running a command line through the command interpreter
// (/bin/sh here) with a time-out, capturing what it writes, and moving a
// file or folder with the system's move command.
//
// A path put into a command line must be quoted with escape_filename
// (core/cmdline_quote.h). Main thread only; every call blocks until the
// command ends or its time-out passes.
#pragma once
#include <string>

// Runs command through "/bin/sh -c" and waits up to timeout_seconds; the
// command's exit code, kProcessTimedOut (-2) when it was killed at the
// time-out, kProcessNotStarted (-1) when the interpreter could not start.
int safe_win_shell(const std::string& command, double timeout_seconds, bool log_command);

// Runs command with a 5-second time-out; output receives its standard
// output, errors its standard error, unless errors holds "<ignore>" on
// entry (then standard error is not captured and errors is left alone).
// The result: the exit code as safe_win_shell gives it; -4445 when standard
// error was to be captured but could not be read; plus 4000 when standard
// output could not be read. 0 means success.
int safe_shell(const std::string& command, std::string& output, std::string& errors,
               bool log_command);

// Moves the file or folder src to dest, replacing what is there. What was
// at dest is only removed once src has been moved beside it; an existing
// folder at dest that may not be deleted (see killdir) receives src inside
// it instead. False, with a log line, when src does not exist or the move
// failed (then the user is shown the error and dest is left as it was).
bool os_shell_move(const std::string& src, const std::string& dest);
