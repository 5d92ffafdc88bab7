// The table of attack animation ops, the op player's state, shared with the
// module's tests.
#pragma once
#include <cstdint>

namespace attack_ops_state {

struct OpInfo {
  int32_t code;
  const char* name;
  int operands;
};

// The op of a code, or null for a code that is no op.
const OpInfo* op_info(int32_t code);

}  // namespace attack_ops_state
