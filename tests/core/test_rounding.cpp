// Rounding halves to the even neighbour, in either rounding mode of the
// floating-point environment, and the int32 form's limits.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/rounding.h"

TEST(Rounding, HalvesGoToTheEvenNeighbourAndTheRestToTheNearest) {
  struct Case {
    double value;
    int32_t expected;
  };
  const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},       {3.5, 4},        {-0.5, 0},
                        {-1.5, -2}, {-2.5, -2}, {12.5, 12},     {13.5, 14},      {2.4999999, 2},
                        {7.0, 7},   {-7.0, -7}, {2.5000001, 3}, {-2.5000001, -3}};
  // The expected values do not change with the mode. A function that follows the environment, such
  // as nearbyint, would give 1 for 0.5 under FE_UPWARD.
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const Case& c : cases) EXPECT_EQ(round_half_even_int32(c.value), c.expected) << c.value << " mode " << mode;
  }
  // The mode outlives the test, so later ones on this thread would compute with it.
  std::fesetround(FE_TONEAREST);
}

TEST(Rounding, TheInt32FormKeepsWithinItsRange) {
  constexpr int32_t top = std::numeric_limits<int32_t>::max(), bottom = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(round_half_even_int32(1e12), top);
  EXPECT_EQ(round_half_even_int32(-1e12), bottom);
  // The half is settled between 2147483646 and the limit 2147483647, and the even one is the
  // lower. Values beyond the range stop at the nearer limit, and not-a-number gives 0.
  EXPECT_EQ(round_half_even_int32(2147483646.5), 2147483646);
  EXPECT_EQ(round_half_even_int32(std::nan("")), 0);
  EXPECT_EQ(round_half_even_int32(INFINITY), top);
}
