// Resets and observers of the battle modules' state, for the tests and
// tools: each puts a module back to its start-up state, or shows what the
// program keeps to itself.
#pragma once
#include <cstdint>

// The op's name and its operand count (-1 for an unknown code).
const char* anim_op_name(int32_t code);
int anim_op_operands(int32_t code);

// Forgets the formation test menu's remembered set and row (a new process
// starts so).
void reset_formation_test_memory();
