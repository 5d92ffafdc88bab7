// Whether the graphics layer is up, the layer module's state, shared with
// the module's tests.
#pragma once

namespace gfxstate_state {

// Set by mode_setup, cleared by restoremode.
extern bool layer_up;

}  // namespace gfxstate_state
