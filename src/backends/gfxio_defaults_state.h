// The generic io_mousebits' memory of the buttons of its previous call,
// shared with the module's tests.
#pragma once
#include <cstdint>

namespace gfxio_default::mousebits_state {

extern int32_t buttons_at_last_call;

}  // namespace gfxio_default::mousebits_state
