// The nearest-colour module's state, shared with the module's tests.
#pragma once
#include "gfx/colormatch.h"

namespace colormatch_state {

// The draw palette's index; null until the first palette change or query.
extern NearColorTree* draw_palette_index;

}  // namespace colormatch_state
