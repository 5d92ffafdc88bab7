// The back-end choice's module state, shared with the module's tests: the
// records of the compiled-in and library back ends that the try order
// points at.
#pragma once
#include "backends/backend_choice.h"

namespace backend_choice_state {

extern GfxBackendInfo directx_backend;
extern GfxBackendInfo sdl_backend;
extern GfxBackendInfo fb_backend;

}  // namespace backend_choice_state
