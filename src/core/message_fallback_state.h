// Whether the console message may wait for a line on stdin, shared with the
// module's tests.
#pragma once

namespace message_fallback_state {

extern bool fallback_may_wait;

}  // namespace message_fallback_state
