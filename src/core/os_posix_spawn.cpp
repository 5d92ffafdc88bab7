// Child processes: started from an argument vector with posix_spawn (never
// through a shell line), waited for with waitpid, killed with SIGKILL.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "core/os.h"
#include "core/os_posix_internal.h"

extern char** environ;

namespace {

// Folds both kinds of ending into one number: exit(3) gives 3, death by SIGKILL (9) gives 128 + 9
// = 137. kill_process in process.cpp relies on that 137.
int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts with the signal dispositions and mask a new program expects, not
// the ones this process set up for itself.
bool prepare_attributes(posix_spawnattr_t& attr) {
  if (posix_spawnattr_init(&attr) != 0) return false;
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // A signal ignored in this process would stay ignored in the child across exec, so these are put
  // back to their defaults.
  for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP, SIGQUIT})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Without these flags posix_spawn disregards both sets.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  return true;
}

}  // namespace

// Returns the child's pid, or -1 with error set. The caller must later collect the child through
// os_wait_process or os_reap_process_later, or it stays a zombie.
int os_spawn_process(const std::vector<std::string>& argv, const std::string& stdout_path,
                     const std::string& stderr_path, int& error) {
  error = 0;
  if (argv.empty() || argv[0].empty()) {
    error = ENOENT;
    return -1;
  }
  // Only the program and the two output paths have their separators converted; the other arguments
  // reach the child unchanged.
  std::string program = os_posix::native_path(argv[0]);
  std::string out_path = os_posix::native_path(stdout_path);
  std::string err_path = os_posix::native_path(stderr_path);

  posix_spawn_file_actions_t actions;
  // The posix_spawn family returns its error code rather than setting errno, so results go
  // straight into error.
  if ((error = posix_spawn_file_actions_init(&actions)) != 0) return -1;
  constexpr int kOutFlags = O_WRONLY | O_CREAT | O_TRUNC;
  // With an empty path the child keeps this process's own stream.
  if (!out_path.empty())
    error = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), kOutFlags,
                                             0600);
  if (!error && !err_path.empty())
    error = posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), kOutFlags,
                                             0600);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Files and sockets this process holds are none of the child's business.
  if (!error) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  posix_spawnattr_t attr;
  if (!error && !prepare_attributes(attr)) error = ENOMEM;
  // On this path attr was never successfully initialised, so only actions is destroyed.
  if (error) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // args holds bare pointers into program and argv, so both must stay alive and unchanged until
  // the spawn call returns.
  args.push_back(program.data());
  for (size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  // A name without a slash is looked up in PATH.
  error = posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  return static_cast<int>(pid);
}

// Returns 1 once the child has ended, 0 on timeout, -1 on error. A timeout of 0 polls once and a
// negative one waits without limit. A result of 1 has collected the child, so the pid must not be
// waited for again.
int os_wait_process(int pid, int timeout_ms, int& exit_code, int& error) {
  error = 0;
  auto start = std::chrono::steady_clock::now();
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    if (done == pid) {
      exit_code = decode_status(status);
      return 1;
    }
    if (done < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return -1;
    }
    if (timeout_ms >= 0) {
      auto waited = std::chrono::steady_clock::now() - start;
      auto left = std::chrono::milliseconds(timeout_ms) - waited;
      if (left <= std::chrono::milliseconds(0)) return 0;
      // The cast rounds down, so 3.4 ms left becomes 3 + 1 = 4 ms and the last sleep reaches the
      // deadline. waitpid then runs once more before 0 is returned.
      if (left < pause) pause = std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                                std::chrono::milliseconds(1);
    }
    std::this_thread::sleep_for(pause);
    // Pauses grow 1, 2, 4, 8, 16, 32 ms and then stay at 32: quick programs are noticed early,
    // long ones cost little polling.
    if (pause < std::chrono::milliseconds(20)) pause *= 2;
  }
}

bool os_kill_process(int pid, int& error) {
  error = 0;
  if (kill(static_cast<pid_t>(pid), SIGKILL) == 0) return true;
  error = errno;
  return false;
}

// The blocking wait sits in its own detached thread, so the caller goes on at once. Nobody else
// may wait for this pid afterwards.
void os_reap_process_later(int pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}
