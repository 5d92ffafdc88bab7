// The slice layout module's state, shared with the module's tests.
#pragma once

namespace slice_layout_state {

// A root size change that no screen has been told about yet.
extern bool root_size_change_pending;

}  // namespace slice_layout_state
