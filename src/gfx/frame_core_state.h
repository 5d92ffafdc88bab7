// The count of Frame records allocated and not yet freed, shared with the
// module's tests.
#pragma once
#include <atomic>
#include <cstdint>

namespace frame_core_state {

extern std::atomic<int64_t> live_records;

}  // namespace frame_core_state
