#include "backends/quit_request.h"

#include <atomic>

#include "core/needs_backends.h"
#include "core/os.h"

namespace {
// Back ends may raise the request from their own event thread.
std::atomic<bool> quit_requested{false};
}  // namespace

// SIGINT and SIGTERM raise the request too, through a flag that their
// signal handler may set.
bool getquitflag() { return quit_requested.load() || os_quit_signal_received(); }
void PostTerminateSignal() { quit_requested.store(true); }
void setquitflag(bool value) {
  quit_requested.store(value);
  if (!value) os_clear_quit_signal();
}
