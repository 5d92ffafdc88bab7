// Saves cut short the hard way, so that a test can check that the old file
// stays and the next save works: a child process killed once the file
// replacement reaches a stage of its own, and a disk that fills up (the
// file-size limit, its signal ignored, so that the write fails).
#pragma once
#include <cstddef>
#include <functional>

namespace test_support {

// Runs save in a child killed at stage (Reload::io::replace_file_stage_hook);
// true when the child died of that kill.
bool save_killed_at_stage(int stage, const std::function<void()>& save);

// What write returns, run with files limited to bytes; the limit and the
// signal's handling are put back afterwards.
bool with_file_size_limit(size_t bytes, const std::function<bool()>& write);

}  // namespace test_support
