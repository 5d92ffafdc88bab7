// What the formation test menu remembers, the menu's state, shared with the
// module's tests.
#pragma once
#include <cstdint>

namespace formation_testing_state {

// Kept for the whole process: the set shown last and the row last left.
extern int32_t remembered_set;
extern int32_t remembered_row;

}  // namespace formation_testing_state
