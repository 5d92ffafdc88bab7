// The operators of the script language on 32-bit integers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "script/interpreter.h"
#include "script/script_stack.h"
#include "script/support_scripts.h"
#include "support/log_capture.h"

namespace {

// The result is seeded with `before` because script_math reports through the global
// command_result; an operator that refuses its operands shows up as `before` coming back
// unchanged. Two arguments are passed even to one-operand operators, whose callers give 0 for the
// second.
int32_t apply(int32_t id, int32_t a0, int32_t a1, int32_t before = 12345) {
  command_result = before;
  const int32_t args[2] = {a0, a1};
  script_math(id, args, 2);
  return command_result;
}

// Keeps the low 32 bits, so INT32_MAX + 1 = 2147483648 becomes INT32_MIN.
int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

const std::vector<int32_t> kValues = {0, 1, -1, 7, -7, INT32_MAX, INT32_MIN};

}  // namespace

TEST(ScriptMath, EveryBinaryOperatorOverTheEdgeValues) {
  ScriptEnv env;
  LogCapture log;
  for (int32_t a : kValues) {
    for (int32_t b : kValues) {
      // Widened so that the expected sums and products cannot overflow here: even INT32_MIN *
      // INT32_MIN is 2^62.
      const int64_t A = a, B = b;
      SCOPED_TRACE(std::to_string(a) + " op " + std::to_string(b));
      EXPECT_EQ(apply(6, a, b), wrap(A + B));
      EXPECT_EQ(apply(5, a, b), wrap(A - B));
      EXPECT_EQ(apply(4, a, b), wrap(A * B));
      EXPECT_EQ(apply(7, a, b), a ^ b);
      EXPECT_EQ(apply(8, a, b), a | b);
      EXPECT_EQ(apply(9, a, b), a & b);
      EXPECT_EQ(apply(10, a, b), a == b ? 1 : 0);
      EXPECT_EQ(apply(11, a, b), a != b ? 1 : 0);
      EXPECT_EQ(apply(12, a, b), a < b ? 1 : 0);
      EXPECT_EQ(apply(13, a, b), a > b ? 1 : 0);
      EXPECT_EQ(apply(14, a, b), a <= b ? 1 : 0);
      EXPECT_EQ(apply(15, a, b), a >= b ? 1 : 0);
      // Operators 20 and 21 answer for the second operand alone: 0 with 7 gives 1, and 5 with 0
      // gives 0.
      EXPECT_EQ(apply(20, a, b), b != 0 ? 1 : 0);
      EXPECT_EQ(apply(21, a, b), b != 0 ? 1 : 0);
      EXPECT_EQ(apply(22, a, b), (a != 0) != (b != 0) ? 1 : 0);
      if (b != 0) {
        // INT32_MIN / -1 is 2147483648, which has no 32-bit form and wraps back to INT32_MIN; the
        // remainder is 0.
        EXPECT_EQ(apply(3, a, b), b == -1 ? wrap(-A) : int32_t(A / B));
        EXPECT_EQ(apply(2, a, b), b == -1 ? 0 : int32_t(A % B));
      } else {
        EXPECT_EQ(apply(3, a, b), 12345);   // the result stays as it was
        EXPECT_EQ(apply(2, a, b), 12345);
      }
    }
    EXPECT_EQ(apply(19, a, 0), a == 0 ? 1 : 0);
    // INT32_MIN is singled out because negating it would overflow.
    EXPECT_EQ(apply(23, a, 0), a == INT32_MIN ? INT32_MIN : (a < 0 ? -a : a));
    EXPECT_EQ(apply(24, a, 0), a < 0 ? -1 : (a > 0 ? 1 : 0));
  }
}

TEST(ScriptMath, EdgeRows) {
  ScriptEnv env;
  LogCapture log;
  struct Row { int32_t id, a0, a1, result; };
  // Powers wrap too: 2^31 becomes INT32_MIN, and 2^-1 truncates to 0. Remainders take the
  // dividend's sign, while square roots round to the nearest integer: 1.73 gives 2.
  const Row rows[] = {
      {3, INT32_MIN, -1, INT32_MIN}, {2, INT32_MIN, -1, 0},
      {1, 2, -1, 0}, {1, 2, 0, 1}, {1, 0, 0, 1}, {1, 2, 31, INT32_MIN}, {1, 2, 30, 1 << 30},
      {1, -2, 31, INT32_MIN}, {1, -1, INT32_MIN, 1}, {1, 7, 2, 49},
      {2, -7, 3, -1}, {3, -7, 2, -3}, {25, 2, 0, 1}, {25, 3, 0, 2}, {25, INT32_MAX, 0, 46341},
      {20, 5, 0, 0}, {21, 0, 7, 1}, {22, 3, 4, 0}, {0, 5, 5, 5},
  };
  for (const Row& r : rows)
    EXPECT_EQ(apply(r.id, r.a0, r.a1), r.result) << r.id << " " << r.a0 << " " << r.a1;
  // Wrapping and 0^0 are ordinary results, not script errors.
  EXPECT_TRUE(log.error_lines().empty());
}

TEST(ScriptMath, ErrorsKeepTheResultAndSayWhy) {
  ScriptEnv env;
  LogCapture log;
  struct Row { int32_t id, a0, a1; const char* message; int level; };
  const Row rows[] = {
      {3, 7, 0, "Division by zero: 7/0", 5},
      {2, 7, 0, "Division by zero: 7,mod,0", 5},
      {1, 0, -1, "Tried to take negative power of zero, 0^-1", 5},
      {25, -4, 0, "Tried to take squareroot of -4", 5},
      {26, 1, 1, "Unsupported math function id 26", 7},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(apply(r.id, r.a0, r.a1, 77), 77) << r.message;
    EXPECT_TRUE(log.contains("Scripterr(errlvl=" + std::to_string(r.level)))
        << r.message;
    EXPECT_TRUE(log.contains(r.message)) << r.message;
  }
  EXPECT_EQ(apply(-1, 0, 0, 5), 5);
  EXPECT_TRUE(log.contains("Unsupported math function id -1"));
}

TEST(ScriptMath, RandomCoversItsRange) {
  ScriptEnv env;
  // A fixed seed makes the draws repeatable.
  reseed_random(12345);
  std::set<int32_t> seen;
  for (int i = 0; i < 600; ++i) {
    const int32_t v = apply(0, 1, 6);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    seen.insert(v);
  }
  // Both bounds can be drawn; 600 draws leave practically no chance of missing one of six values.
  EXPECT_EQ(seen.size(), 6u);
  // This range holds 2^32 values, one more than a 32-bit count can express.
  for (int i = 0; i < 50; ++i) {
    const int32_t v = apply(0, INT32_MIN, INT32_MAX);
    (void)v;   // any value; no overflow on the way
  }
}
