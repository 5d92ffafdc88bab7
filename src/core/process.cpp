/*
 * Starts other programs through the os_ layer and follows each one with a heap-allocated
 * ProcessHandle holding its pid, whether it has ended and its exit code. Once a wait has collected
 * the child, the handle is marked ended and later calls answer from it, because the system may
 * give the pid to another process. Handles are freed by cleanup_process, which wait_for_process
 * calls itself. spawn_and_wait builds a complete run on these calls, while open_with_shell starts
 * its program without a handle.
 */
#include "core/process.h"

#include <cmath>

#include "core/cmdline_quote.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/strutil.h"

namespace {

constexpr int kKillWaitMs = 500;
constexpr int kHeadlessTimeoutMs = 5000;
constexpr int kCancelKey = -9;

// Used for the log message only: arguments are joined without quotes, so one argument "a b" looks
// like two. The child gets the vector itself.
std::string join_arguments(const std::vector<std::string>& argv) {
  std::string text;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

// All handles are created here; null means the program did not start, with the reason already
// logged.
ProcessHandle* start(const std::vector<std::string>& argv, const std::string& program,
                     const std::string& arguments, const std::string& stdout_path,
                     const std::string& stderr_path) {
  int error = 0;
  int pid = os_spawn_process(argv, stdout_path, stderr_path, error);
  if (pid < 0) {
    debug("CreateProcess(" + program + ", " + arguments + ") failed: " + win_error_str(error));
    return nullptr;
  }
  ProcessHandle* process = new ProcessHandle{};
  process->pid = pid;
  return process;
}

ProcessHandle* start_from_line(const std::string& program, const std::string& arguments) {
  // The program goes in as one element, so spaces in its path do not split it; only the arguments
  // are parsed.
  std::vector<std::string> argv{program};
  for (std::string& arg : split_command_line(arguments)) argv.push_back(std::move(arg));
  return start(argv, program, arguments, "", "");
}

// fgcol_text: the text in another colour, then back to the box's own.
std::string in_colour(const std::string& text, int colour) {
  return "${K" + std::to_string(colour) + "}" + text + "${K-1}";
}

// Decides in spawn_and_wait between a waiting box that can be cancelled and a silent run with a
// time limit.
bool display_is_graphical() {
  return !headless && !gfxbackend.empty() && gfxbackend != "console";
}

}  // namespace

ProcessHandle* open_process(const std::string& program, const std::string& arguments) {
  return start_from_line(program, arguments);
}

// The last two parameters have no effect here; the call equals open_process.
ProcessHandle* open_console_process(const std::string& program, const std::string& arguments,
                                    int, bool) {
  return start_from_line(program, arguments);
}

ProcessHandle* open_process_argv(const std::vector<std::string>& argv,
                                 const std::string& stdout_path, const std::string& stderr_path) {
  // The empty check guards argv[0], which is evaluated before os_spawn_process gets to refuse an
  // empty vector.
  return start(argv, argv.empty() ? std::string() : argv[0], join_arguments(argv), stdout_path,
               stderr_path);
}

// Returns -1 while the process runs, else 0, which also covers a null handle and a failed wait.
// exit_code is written only when the real code is known, so callers should preset it.
int process_running(ProcessHandle* process, int* exit_code) {
  if (!process) return 0;
  if (!process->ended) {
    int code = 0, error = 0;
    int state = os_wait_process(process->pid, 0, code, error);
    if (state < 0) {
      debug("process_running failed: " + win_error_str(error));
      return 0;
    }
    if (state == 0) return -1;
    process->ended = true;
    process->exit_code = code;
  }
  if (exit_code) *exit_code = process->exit_code;
  return 0;
}

void kill_process(ProcessHandle* process) {
  if (!process || process->ended) return;
  int error = 0;
  if (!os_kill_process(process->pid, error))
    debug("TerminateProcess failed: " + win_error_str(error));
  // SIGKILL takes effect asynchronously, so the end is awaited, for at most half a second. The
  // wait is made even if the kill failed.
  int code = 0;
  int state = os_wait_process(process->pid, kKillWaitMs, code, error);
  if (state != 1) {
    debug("couldn't wait for process to quit: " + std::to_string(state) + " " +
          (state < 0 ? win_error_str(error) : std::string()));
    // ended stays false here, so cleanup_process will still hand the pid to the reaper.
    return;
  }
  process->ended = true;
  // Ended by our kill: the code a terminated process gets. One that ended
  // by itself just before keeps its own.
  process->exit_code = code == 128 + 9 ? 1 : code;
}

// Does not stop a process that is still running: it runs on, and a background thread collects it
// when it ends. The caller's pointer becomes null, so a second call does nothing.
void cleanup_process(ProcessHandle*& process) {
  if (!process) return;
  if (!process->ended) os_reap_process_later(process->pid);
  delete process;
  process = nullptr;
}

// Consumes the handle whatever the outcome, leaving the caller's pointer null. A process that
// outlasts timeout_ms is killed.
int wait_for_process(ProcessHandle*& process, int timeout_ms) {
  if (!process) return kProcessNotStarted;
  int exit_code = 0;
  if (process->ended) {
    exit_code = process->exit_code;
  } else {
    int code = 0, error = 0;
    int state = os_wait_process(process->pid, timeout_ms, code, error);
    if (state < 0) {
      debug("process_running failed: " + win_error_str(error));
      exit_code = kProcessNotStarted;
    } else if (state == 1) {
      process->ended = true;
      exit_code = code;
    } else {
      kill_process(process);
      exit_code = kProcessTimedOut;
    }
  }
  cleanup_process(process);
  return exit_code;
}

// An empty string means success. With report_failure false a nonzero exit code is not reported,
// but a program that could not be started still is.
std::string spawn_and_wait(const std::string& program, const std::string& arguments,
                           bool report_failure, int, bool) {
  debugline("spawn_and_wait " + program + " " + arguments);
  std::string display_name = trimpath(program);

  if (display_is_graphical()) {
    // Keeps keys held since before the call from reaching the cancel check below.
    wait_for_all_keys_released();
    ProcessHandle* process = open_process(program, arguments);
    if (!process) return "Could not run " + display_name;
    // Stays a failure if the process could not be watched to its end.
    int exit_code = kProcessNotStarted;
    int dots = 0;
    for (;;) {
      setwait(400);
      setkeys();
      if (process_running(process, &exit_code) == 0) break;
      if (keyval(kCancelKey) > 1) {
        kill_process(process);
        cleanup_process(process);
        setkeys();
        return "User cancelled.";
      }
      // The count runs 1, 2, 3, 4, 0 and the dots are padded to five places, so three dots take
      // two spaces and the line keeps its length.
      dots = (dots + 1) % 5;
      std::string text = "Please wait, running " + display_name +
                         rpad_string(std::string(dots, '.'), " ", 5) +
                         in_colour("\nPress ESC to cancel", uilook[1]);
      bare_textbox_fullwidth(text, uilook[13], vpage, rel_centre);
      setvispage(vpage);
      dowait();
    }
    cleanup_process(process);
    if (report_failure && exit_code != 0)
      return display_name + " failed with exitcode=" + std::to_string(exit_code);
    return "";
  }

  // No screen to show a box on: give the program a fixed time instead.
  bool console = !headless && gfxbackend == "console";
  debugline(escape_filename(program) + " " + arguments);
  // A failed start needs no check of its own: wait_for_process turns the null handle into
  // kProcessNotStarted.
  ProcessHandle* process = open_console_process(program, arguments, 0, false);
  int exit_code = wait_for_process(process, kHeadlessTimeoutMs);
  if (console) {
    clear_page(vpage, -1);
    setvispage(vpage);
  }
  // Tested before report_failure, so a failed start or a timeout is reported even when the caller
  // ignores exit codes.
  if (exit_code < 0)
    return "Failed to run " + display_name + ", errorcode " + std::to_string(exit_code);
  if (exit_code == 0 || !report_failure) return "";
  return display_name + " reported failure, errorcode " + std::to_string(exit_code);
}

std::string open_with_shell(const std::string& path) {
  // xdg-open reads a leading "-" as an option.
  std::string target = (!path.empty() && path[0] == '-') ? "./" + path : path;
  int error = 0;
  // Success only means that xdg-open started; whether it could open the target is not known here.
  int pid = os_spawn_process({"xdg-open", target}, "", "", error);
  if (pid < 0) return win_error_str(error);
  os_reap_process_later(pid);
  return "";
}
