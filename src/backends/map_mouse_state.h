// The map world's own services of the mouse controls, the ones
// map_mouse_services starts with, shared with the module's tests.
#pragma once
#include "backends/map_mouse.h"

namespace map_mouse_state {

extern const MapMouseServices kMapWorld;

}  // namespace map_mouse_state
