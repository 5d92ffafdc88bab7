// The script language's operators on 32-bit integers. Every result wraps
// like the machine's own arithmetic, without undefined behaviour: the two
// quotients with no 32-bit value (-2147483648 / -1 and its remainder) give
// -2147483648 and 0, and a double becomes an integer only when in range.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/random.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/script_stack.h"

namespace {

constexpr int32_t int_min = std::numeric_limits<int32_t>::min();

// Going through uint32_t makes overflow wrap, where signed overflow would be undefined: 2147483647
// + 1 gives -2147483648.
int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrap_mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// Nearest integer, ties to even; out of range (or not a number) gives
// -2147483648.
int32_t round_to_int(double v) {
  const double r = std::nearbyint(v);
  // The range test is negated because comparisons with a NaN are false, so a NaN is caught here
  // instead of reaching the cast.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return int_min;
  return int32_t(r);
}

// Indexed by operator id, so the order has to match the case labels of script_math; the bound in
// math_operator_name has to follow the length.
const char* const operator_names[] = {
    "random", "exponent", "mod", "divide", "multiply", "subtract", "add", "xor", "or",
    "and", "equal", "<>", "<", ">", "<=", ">=", "setvar", "inc", "dec", "not",
    "&&", "||", "^^", "abs", "sign", "sqrt"};

}  // namespace

std::string math_operator_name(int32_t id) {
  return id >= 0 && id <= 25 ? operator_names[id] : "";
}

void script_math(int32_t id, const int32_t* args, int32_t argc) {
  // A missing argument counts as 0, which keeps args from being read past argc.
  const int32_t a0 = argc > 0 ? args[0] : 0;
  const int32_t a1 = argc > 1 ? args[1] : 0;
  int32_t& r = command_result;
  switch (id) {
    case 0: {
      // With a0 no greater than a1 both ends can come up: for 1 and 6, a fraction of 0.99 gives
      // floor(1 + 6 * 0.99) = 6. Working in double keeps the width of a very wide range from
      // overflowing.
      const double v = std::floor(double(a0) + (double(a1) + 1 - double(a0)) * random_fraction());
      r = v < -2147483648.0 ? int_min : v > 2147483647.0 ? 2147483647 : int32_t(v);
      break;
    }
    case 1:
      if (a0 == 0 && a1 < 0) {
        scripterr_filtered("Tried to take negative power of zero, 0^" + std::to_string(a1),
                           serrBadOp);
        break;
      }
      // Negative powers are rounded as well: 2^-1 = 0.5 gives 0, the tie going to even. 10^10 is
      // out of range and gives -2147483648.
      r = round_to_int(std::pow(double(a0), double(a1)));
      break;
    case 2:
      if (a1 == 0) {
        scripterr_filtered("Division by zero: " + std::to_string(a0) + ",mod,0", serrBadOp);
        break;
      }
      // The remainder takes the sign of a0: -7 mod 3 is -1.
      r = a1 == -1 ? 0 : a0 % a1;
      break;
    case 3:
      if (a1 == 0) {
        scripterr_filtered("Division by zero: " + std::to_string(a0) + "/0", serrBadOp);
        break;
      }
      r = a1 == -1 ? wrap_sub(0, a0) : a0 / a1;
      break;
    case 4: r = wrap_mul(a0, a1); break;
    case 5: r = wrap_sub(a0, a1); break;
    case 6: r = wrap_add(a0, a1); break;
    case 7: r = a0 ^ a1; break;
    case 8: r = a0 | a1; break;
    case 9: r = a0 & a1; break;
    case 10: r = a0 == a1; break;
    case 11: r = a0 != a1; break;
    case 12: r = a0 < a1; break;
    case 13: r = a0 > a1; break;
    case 14: r = a0 <= a1; break;
    case 15: r = a0 >= a1; break;
    case 16: write_script_var(a0, a1); r = a1; break;
    case 17: {
      const int32_t v = wrap_add(read_script_var(a0), a1);
      write_script_var(a0, v);
      r = v;
      break;
    }
    case 18: {
      const int32_t v = wrap_sub(read_script_var(a0), a1);
      write_script_var(a0, v);
      r = v;
      break;
    }
    case 19: r = a0 == 0; break;
    // Only a1 is tested here and for || below, which equals the logical result only if a0 is
    // non-zero for && and zero for ||; the caller has to settle the other cases beforehand.
    case 20: r = a1 != 0; break;
    case 21: r = a1 != 0; break;
    case 22: r = (a0 != 0) != (a1 != 0); break;
    // The value -2147483648 stays negative, as its positive counterpart does not fit.
    case 23: r = a0 < 0 ? wrap_sub(0, a0) : a0; break;
    case 24: r = a0 < 0 ? -1 : a0 > 0 ? 1 : 0; break;
    case 25:
      if (a0 < 0) {
        scripterr_filtered("Tried to take squareroot of " + std::to_string(a0), serrBadOp);
        break;
      }
      // Rounds to nearest, not down: the root of 7, about 2.65, gives 3.
      r = round_to_int(std::sqrt(double(a0)));
      break;
    default:
      scripterr_filtered("Unsupported math function id " + std::to_string(id), serrCorrupt);
      break;
  }
}
