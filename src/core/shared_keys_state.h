// The key source of the debug-key test (the keyboard's key bits unless a
// test fakes them), shared with the module's tests.
#pragma once

namespace shared_keys_state {

extern int (*debug_key_bits)(int code);

}  // namespace shared_keys_state
