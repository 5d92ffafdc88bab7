// The screenshot names' counter, the naming module's state, shared with the
// module's tests.
#pragma once
#include <cstdint>
#include <string>

namespace screenshot_names_state {

struct ScreenshotCounter {
  std::string prefix;   // the prefix used last time
  int64_t number = 0;   // the number taken last time
};
extern ScreenshotCounter screenshot_counter;

}  // namespace screenshot_names_state
