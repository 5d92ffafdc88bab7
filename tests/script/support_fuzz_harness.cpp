// The fuzz harness body, built into the script tests for the mutation test.
#include "fuzz/fuzz_compiled_script.cpp"
