#include "backends/quit_request.h"

#include <atomic>

#include "core/needs_backends.h"

namespace {
// Back ends may raise the request from their own event thread.
std::atomic<bool> quit_requested{false};
}  // namespace

bool getquitflag() { return quit_requested.load(); }
void PostTerminateSignal() { quit_requested.store(true); }
void setquitflag(bool value) { quit_requested.store(value); }
