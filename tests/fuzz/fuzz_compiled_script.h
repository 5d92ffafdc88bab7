// The body of the compiled-script fuzz harness, shared with its unit test.
// The script folder of the temporary folder must be set up, and the bytes
// are written there as script 1 by the caller when they should also run.
#pragma once
#include <cstddef>
#include <cstdint>

void fuzz_one_compiled_script(const uint8_t* data, size_t size);
