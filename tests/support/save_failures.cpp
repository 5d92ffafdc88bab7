/*
 * Breaks a save by a kill inside a forked child, which leaves the test process running, or by
 * lowering this process's own file-size limit around one call.
 */
#include "support/save_failures.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/reload_io.h"

namespace test_support {

bool save_killed_at_stage(int stage, const std::function<void()>& save) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    static int kill_stage = 0;
    kill_stage = stage;
    Reload::io::replace_file_stage_hook = [](int s) {
      if (s == kill_stage) kill(getpid(), SIGKILL);
    };
    save();
    // Reached when the stage never came, which makes the result false. _exit skips the exit
    // handlers and stdio buffers inherited from the parent.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool with_file_size_limit(size_t bytes, const std::function<bool()>& write) {
  struct rlimit saved_limit {};
  getrlimit(RLIMIT_FSIZE, &saved_limit);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved_limit;
  // Only the soft limit drops, so it can be raised again without privileges.
  small.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool wrote = write();
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  std::signal(SIGXFSZ, old_handler);
  return wrote;
}

}  // namespace test_support
