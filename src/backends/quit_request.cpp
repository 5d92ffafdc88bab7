#include "backends/quit_request.h"

#include <atomic>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/os.h"

namespace {
// Back ends may raise the request from their own event thread.
std::atomic<bool> quit_requested{false};
}  // namespace

// SIGINT and SIGTERM raise the request too: their signal handler only sets a
// flag, which is reported here, on the thread that asks, through the fault
// handler. SIGQUIT ends the program there.
bool getquitflag() {
  if (os_quit_signal_received()) handle_pending_quit_signal();
  return quit_requested.load();
}
void PostTerminateSignal() { quit_requested.store(true); }
void setquitflag(bool value) {
  quit_requested.store(value);
  if (!value) os_clear_quit_signal();
}
