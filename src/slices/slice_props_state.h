// The slice property names, the property module's table, shared with the
// module's tests.
#pragma once
#include <array>

#include "slices/slice_props.h"

namespace slice_props_state {

// The name of every property, by index.
extern const std::array<const char*, propCount> kPropNames;

}  // namespace slice_props_state
