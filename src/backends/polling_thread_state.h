// The input polling thread and the count of its passes, shared with the
// module's tests.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

namespace polling_thread_state {

// Passes the thread has made since it was started.
extern std::atomic<int64_t> passes;

// A thread still running when the program ends would abort it from the
// std::thread destructor; this holder stops it first.
struct PollingThreadHolder {
  std::thread thread;
  ~PollingThreadHolder();
};
extern PollingThreadHolder holder;

}  // namespace polling_thread_state
