// The input polling thread: for back ends that cannot report key presses
// between frames themselves, it samples keys and mouse every 15 ms so that a
// press shorter than a frame is still seen by the generic io_keybits and
// io_mousebits. It shares state with the main thread only through the
// pending arrays, and only while holding gfxmutex.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "backends/backend_choice.h"
#include "backends/display_needs.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/mouse.h"
#include "backends/polling_thread_state.h"
#include "backends/presentation.h"
#include "core/debuglog.h"
#include "core/timers.h"
#include "gfx/gfxio.h"

namespace {

int rounded_ms(double seconds) { return int(seconds * 1000.0 + 0.5); }

std::atomic<bool> polling_thread_stop{false};

}  // namespace

namespace polling_thread_state {

std::atomic<int64_t> passes{0};

PollingThreadHolder::~PollingThreadHolder() {
  polling_thread_stop.store(true);
  if (thread.joinable()) thread.join();
}
PollingThreadHolder holder;

}  // namespace polling_thread_state

using namespace polling_thread_state;

namespace {

void pollingthread() {
  while (!polling_thread_stop.load()) {
    polling_thread_pass();
    passes.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

// The back-end choice calls these around a switch; installed at start so
// that no start-up order can leave a switch without them.
const bool hooks_installed = [] {
  install_input_backend_hooks();
  return true;
}();

}  // namespace

void polling_thread_pass() {
  std::unique_lock<std::mutex> lock(gfxmutex);
  const double t0 = timer_seconds();
  io_updatekeys(pending_keys);
  const double t1 = timer_seconds();
  if (logslow && t1 - t0 > 0.005)
    debugline("POLLINGTHREAD(io_updatekeys) took " + std::to_string(rounded_ms(t1 - t0)) + "ms");

  for (int32_t& word : pending_keys) {
    // Bit 1 stays until the reader clears it; bit 0 follows the key.
    if ((word & (kKeyPolled | kKeyHeld)) == kKeyPolled)
      word = kKeyHeld | kKeyPressed;
    else
      word = (word & kKeyPressed) | ((word & kKeyPolled) ? kKeyHeld : 0);
  }

  int32_t dummy = 0, buttons = 0;
  io_getmouse(&dummy, &dummy, &dummy, &buttons);
  pending_clicks |= buttons & ~pending_buttons;
  pending_buttons = buttons;
  lock.unlock();

  const double t2 = timer_seconds();
  if (logslow && t2 - t1 > 0.005)
    debugline("POLLINGTHREAD(io_getmouse) took " + std::to_string(rounded_ms(t2 - t1)) + "ms");
}

void start_polling_thread() {
  if (holder.thread.joinable()) return;   // one thread at a time
  polling_thread_stop.store(false);
  {
    std::lock_guard<std::mutex> lock(gfxmutex);
    pending_clicks = 0;
    pending_buttons = 0;
  }
  passes.store(0);
  holder.thread = std::thread(pollingthread);
}

void stop_polling_thread() {
  if (!holder.thread.joinable()) return;
  polling_thread_stop.store(true);
  holder.thread.join();
  holder.thread = std::thread();
}

void reset_input_for_switch() {
  // The new back end gets its text-input request afresh, and the gamepads
  // of the old one are gone; the layout is read again with the bindings.
  textinput_enabled = 0;
  reset_joystick_states();
  flip_gamepad_buttons_by_layout();
}

void input_forget_on_close() {
  stop_polling_thread();
  flip_gamepad_buttons_by_layout();
}

void install_input_backend_hooks() {
  gfx_backend_hooks.stop_polling_thread = stop_polling_thread;
  gfx_backend_hooks.reset_input_for_switch = reset_input_for_switch;
  gfx_backend_hooks.reapply_mouse_visibility = reapply_mouse_visibility;
}
