// The clipboard as UTF-8 text. With an X display and the "xclip" program the
// X clipboard is used, xclip being started directly with an argument vector
// (no shell). Otherwise the clipboard is a store inside this process, which
// keeps the text as the Windows clipboard's Unicode form would: every bare
// "\n" stored as "\r\n".
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/os.h"
#include "core/os_posix_clipboard_state.h"

extern char** environ;

using namespace os_posix_clipboard_state;

std::mutex os_posix_clipboard_state::store_mutex;
std::string os_posix_clipboard_state::store_text;

namespace {

// An X clipboard owner that does not answer must not hang the game.
constexpr int xclip_timeout_ms = 2000;

bool xclip_usable() {
  if (os_getenv("DISPLAY").empty()) return false;
  // posix_spawnp searches the same list, with the same default when unset.
  const char* search = std::getenv("PATH");
  std::string path = search ? search : "/bin:/usr/bin";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (access((dir + "/xclip").c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Waits for the child until the deadline, then kills it. True when it
// exited with status 0; otherwise why not goes to *why.
bool finish_child(pid_t pid, std::chrono::steady_clock::time_point deadline, std::string* why) {
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
      *why = WIFEXITED(status) ? "xclip exit status " + std::to_string(WEXITSTATUS(status))
                               : "xclip ended by signal " + std::to_string(WTERMSIG(status));
      return false;
    }
    if (done < 0 && errno != EINTR) {
      *why = win_error_str(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      *why = "xclip timed out";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs "xclip -selection clipboard <mode>" with the child's end of a socket
// pair as its stdin (mode "-i") or stdout (mode "-o"); the other standard
// streams go to /dev/null and no other descriptor is inherited. A socket
// rather than a pipe lets the text be sent without a SIGPIPE if xclip dies.
bool run_xclip(const char* mode, const std::string* input, std::string* output, std::string* why) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    *why = win_error_str(errno);
    return false;
  }
  const int child_fd = input ? 0 : 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sv[1], child_fd);
  posix_spawn_file_actions_addopen(&actions, input ? 1 : 0, "/dev/null", input ? O_WRONLY : O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  char arg0[] = "xclip", arg1[] = "-selection", arg2[] = "clipboard";
  std::string arg3 = mode;
  char* argv[] = {arg0, arg1, arg2, arg3.data(), nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, "xclip", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(sv[1]);
  if (err != 0) {
    close(sv[0]);
    *why = win_error_str(err);
    return false;
  }

  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(xclip_timeout_ms);
  bool io_ok = true;
  if (input) {
    size_t sent = 0;
    while (sent < input->size()) {
      ssize_t n = send(sv[0], input->data() + sent, input->size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        io_ok = false;
        *why = win_error_str(errno);
        break;
      }
      sent += static_cast<size_t>(n);
    }
  } else {
    char buf[4096];
    for (;;) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      pollfd pfd{sv[0], POLLIN, 0};
      int ready = left > 0 ? poll(&pfd, 1, left) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;  // time is up: finish_child kills it
      ssize_t n = read(sv[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      output->append(buf, static_cast<size_t>(n));
    }
  }
  close(sv[0]);
  bool exited_ok = finish_child(pid, deadline, why);
  return io_ok && exited_ok;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

std::string WinGetClipboardText(void*) {
  if (xclip_usable()) {
    // A clipboard without text (an image, or no owner) makes xclip fail:
    // that is simply no text.
    std::string text, why;
    if (!run_xclip("-o", nullptr, &text, &why)) return "";
    return text;
  }
  std::lock_guard<std::mutex> lock(store_mutex);
  return store_text;
}

bool WinClipboardHasText(void* window) { return !WinGetClipboardText(window).empty(); }

int WinSetClipboardText(void*, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(store_mutex);
    store_text = with_crlf(text);
  }
  if (!xclip_usable()) return 0;
  // X programs expect "\n" line ends: the X clipboard gets the text unchanged.
  std::string why;
  if (!run_xclip("-i", &text, nullptr, &why)) {
    debug_at_level(errInfo, "Couldn't set clipboard data: " + why);
    return -1;
  }
  return 0;
}
