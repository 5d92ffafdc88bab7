// Last-chance signal handling: the crash handler that leaves a back-trace on
// disk, the quit signals, and the debugger breakpoint.
//
// A crash signal never reaches the fault handler's fatal bug screen: that
// screen draws, allocates and waits for a key, none of which a signal
// handler may do on the state that just crashed. The handler only writes
// the fault handler's text for the signal, a back-trace and the crash
// message, and ends the process (docs/ARCHITECTURE.md).
//
// Everything the crash handler reads is prepared beforehand in fixed
// buffers, because a handler may only make async-signal-safe calls: no
// allocation, no stdio, no locks.
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/os.h"
#include "core/os_posix_crash_state.h"
#include "core/os_posix_internal.h"

using namespace os_posix_crash_state;

volatile sig_atomic_t os_posix_crash_state::quit_signal_raised = 0;
volatile sig_atomic_t os_posix_crash_state::crash_in_progress = 0;

bool os_posix_crash_state::crash_installed = false;
bool os_posix_crash_state::quit_installed = false;
struct sigaction os_posix_crash_state::old_crash_actions[kCrashSignalCount];
struct sigaction os_posix_crash_state::old_quit_actions[kQuitSignalCount];

namespace {

constexpr int kMaxFrames = 64;

char report_path_buf[4096] = "crash-report.txt";
char written_text_buf[1024];
char unwritten_text_buf[1024];
// The fault handler's text of each crash signal, in the order of
// kCrashSignals; empty until os_set_crash_fault_texts.
char fault_text_bufs[kCrashSignalCount][256];

// A stack overflow leaves no stack to run the handler on.
alignas(16) char alt_stack[64 * 1024];

size_t text_length(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

void write_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t done = write(fd, bytes, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes += done;
    size -= static_cast<size_t>(done);
  }
}

void write_text(int fd, const char* text) { write_all(fd, text, text_length(text)); }

void write_number(int fd, long value) {
  char digits[24];
  int pos = sizeof digits;
  bool negative = value < 0;
  unsigned long rest = negative ? 0UL - static_cast<unsigned long>(value) : value;
  do {
    digits[--pos] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0 && pos > 1);
  if (negative) digits[--pos] = '-';
  write_all(fd, digits + pos, sizeof digits - pos);
}

void write_hex(int fd, uintptr_t value) {
  char digits[2 + 2 * sizeof value];
  int pos = sizeof digits;
  do {
    digits[--pos] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value > 0 && pos > 2);
  digits[--pos] = 'x';
  digits[--pos] = '0';
  write_all(fd, digits + pos, sizeof digits - pos);
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "signal";
  }
}

// The run-time fault that a crash signal is, as the fault handler numbers
// them. A bus error is a bad memory access too.
int fault_code_of(int sig) {
  switch (sig) {
    case SIGILL: return 10;
    case SIGFPE: return 11;
    case SIGSEGV:
    case SIGBUS: return 12;
    case SIGABRT: return 14;
    default: return 0;
  }
}

const char* fault_text_of(int sig) {
  for (size_t i = 0; i < kCrashSignalCount; ++i)
    if (kCrashSignals[i] == sig) return fault_text_bufs[i];
  return "";
}

void copy_into(char* buffer, size_t size, const std::string& text) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

void crash_handler(int sig, siginfo_t* info, void*) {
  // A second fault while reporting the first: give up at once.
  if (crash_in_progress) _exit(128 + sig);
  crash_in_progress = 1;

  const char* fault = fault_text_of(sig);
  int fd = open(report_path_buf, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (fault[0]) {
      write_text(fd, "\r\n");
      write_text(fd, fault);
    }
    write_text(fd, "\r\nThe engine has crashed: ");
    write_text(fd, signal_name(sig));
    write_text(fd, ", signal ");
    write_number(fd, sig);
    if (info && (sig == SIGSEGV || sig == SIGBUS)) {
      write_text(fd, ", address ");
      write_hex(fd, reinterpret_cast<uintptr_t>(info->si_addr));
    }
    write_text(fd, "\r\nBacktrace:\r\n");
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
  }
  if (fault[0]) {
    write_text(STDERR_FILENO, fault);
    write_text(STDERR_FILENO, "\n");
  }
  const char* text = fd >= 0 ? written_text_buf : unwritten_text_buf;
  if (text[0]) {
    write_text(STDERR_FILENO, text);
    write_text(STDERR_FILENO, "\n");
  }
  _exit(128 + sig);
}

// Only the signal's number is kept; the main thread reports it.
void quit_handler(int sig) { quit_signal_raised = sig; }

}  // namespace

void os_install_crash_handlers() {
  if (crash_installed) return;
  // backtrace() loads its unwinder on first use, which allocates: do that
  // now rather than inside the handler.
  void* warm_up[1];
  backtrace(warm_up, 1);

  stack_t stack{};
  stack.ss_sp = alt_stack;
  stack.ss_size = sizeof alt_stack;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = crash_handler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
    sigaction(kCrashSignals[i], &action, &old_crash_actions[i]);
  crash_installed = true;
}

void os_set_crash_report(const std::string& report_path, const std::string& written_text,
                         const std::string& unwritten_text) {
  // A crash on this thread while the buffers change would read half a path.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : kCrashSignals) sigaddset(&block, sig);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  copy_into(report_path_buf, sizeof report_path_buf, os_posix::native_path(report_path));
  copy_into(written_text_buf, sizeof written_text_buf, written_text);
  copy_into(unwritten_text_buf, sizeof unwritten_text_buf, unwritten_text);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void os_set_crash_fault_texts(std::string (*text_of_fault)(int code)) {
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : kCrashSignals) sigaddset(&block, sig);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  for (size_t i = 0; i < kCrashSignalCount; ++i)
    copy_into(fault_text_bufs[i], sizeof fault_text_bufs[i], text_of_fault(fault_code_of(kCrashSignals[i])));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

bool os_write_backtrace(const std::string& path, const std::string& header) {
  int fd = open(os_posix::native_path(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                0600);
  if (fd < 0) return false;
  std::string line = "\r\n" + header + "\r\n";
  write_all(fd, line.data(), line.size());
  void* frames[kMaxFrames];
  int count = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, count, fd);
  close(fd);
  return true;
}

void os_install_quit_signal_handlers() {
  if (quit_installed) return;
  struct sigaction action {};
  action.sa_handler = quit_handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < sizeof kQuitSignals / sizeof kQuitSignals[0]; ++i)
    sigaction(kQuitSignals[i], &action, &old_quit_actions[i]);
  quit_installed = true;
}

bool os_quit_signal_received() { return quit_signal_raised != 0; }

int os_take_quit_signal() {
  const int sig = quit_signal_raised;
  quit_signal_raised = 0;
  switch (sig) {
    case SIGINT: return kQuitSignalInterrupt;
    case SIGTERM: return kQuitSignalTerminate;
    case SIGQUIT: return kQuitSignalQuit;
    default: return 0;
  }
}

void os_clear_quit_signal() { quit_signal_raised = 0; }

bool os_debugger_attached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) {
      return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
  }
  return false;
}

void os_break_into_debugger() { raise(SIGTRAP); }
