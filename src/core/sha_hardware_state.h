// Whether the hashes keep to the plain code even where the processor's path
// is present, shared with the module's tests.
#pragma once

namespace sha_blocks::sha_hardware_state {

extern bool g_plain;

}  // namespace sha_blocks::sha_hardware_state
