// What the two halves of the slice property code share: the conversions of
// node values and the per-type half's entry point.
#pragma once
#include <algorithm>
#include <cstdint>

#include "storage/reload.h"

struct Slice;

namespace slice_props {

// The node's integer value, kept in 64 bits so that range checks see the
// value itself rather than what a narrowing would leave of it.
inline int64_t int_value(Reload::Node* node) { return Reload::GetInteger(node); }

inline bool in_range(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// A 64-bit value saturated into an int32 field.
inline int32_t to_i32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The three boolean forms of the records: byte flags of the Slice record
// hold 1 or 0, int32 booleans -1 or 0.
inline void set_flag(uint8_t& field, int64_t v) { field = v != 0 ? 1 : 0; }
inline void set_flag(int32_t& field, int64_t v) { field = v != 0 ? -1 : 0; }
inline void set_flag(bool& field, int64_t v) { field = v != 0; }

}  // namespace slice_props

// The type properties (indices above propLastGeneric) for the slice's type;
// a property the type does not have does nothing.
void set_type_slice_prop(Slice* slice, int index, Reload::Node* node);
