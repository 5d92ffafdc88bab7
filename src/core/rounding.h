// Rounding to the nearest integer with halves to the even neighbour (2.5 is
// 2, 3.5 is 4, -2.5 is -2): the one rule the game's values are rounded by,
// whatever the floating-point environment's rounding mode is set to.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

inline double round_half_even(double value) {
  // std::round takes halves away from zero; only an exact half differs.
  if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
  return std::round(value);
}

// The same as an int32, kept within its range; NaN gives 0.
inline int32_t round_half_even_int32(double value) {
  const double r = round_half_even(value);
  if (std::isnan(r)) return 0;
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}
