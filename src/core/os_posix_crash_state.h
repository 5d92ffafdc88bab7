// The signal handling's state (which handlers are installed, the ones they
// replaced, the raised quit signal), shared with the module's tests.
#pragma once
#include <signal.h>

#include <cstddef>

namespace os_posix_crash_state {

inline constexpr int kCrashSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGABRT};
inline constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGQUIT};
inline constexpr std::size_t kCrashSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];
inline constexpr std::size_t kQuitSignalCount = sizeof kQuitSignals / sizeof kQuitSignals[0];

extern volatile sig_atomic_t quit_signal_raised;
extern volatile sig_atomic_t crash_in_progress;

extern bool crash_installed;
extern bool quit_installed;
extern struct sigaction old_crash_actions[kCrashSignalCount];
extern struct sigaction old_quit_actions[kQuitSignalCount];

}  // namespace os_posix_crash_state
