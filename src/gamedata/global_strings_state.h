// The global string table, shared with the module's tests.
#pragma once
#include <string>

namespace global_strings_state {

// The ".stt" lump as it was read, byte for byte.
extern std::string global_strings_buffer;

}  // namespace global_strings_state
