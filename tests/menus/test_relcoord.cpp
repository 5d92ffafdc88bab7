#include <gtest/gtest.h>

#include <climits>

#include "core/needs_menus.h"

namespace {

struct RelCase {
  int32_t value, page, object, expected;
};

TEST(ResolveRelCoord, CodesAndPlainValues) {
  const RelCase cases[] = {
      {40400000, 320, 100, 110},     // page centre, object centred
      {60599990, 200, 0, 190},       // page end, offset -10
      {90899999, 320, 330, 0},       // clamped, start edge wins over a too-large object
      {181800000, 320, 330, -10},    // clamped, end edge wins
      {30300000, 320, 100, 160},     // page centre, object's start edge at it
      {30300000 - 75, 321, 0, 85},   // halves truncate: 321 / 2 = 160, offset -75
      {40400000, 320, 101, 110},     // 101 / 2 = 50
      {10100000 + 7, 320, 50, -18},  // k 1: object centred on the start edge, offset 7
      {20200000, 320, 50, -50},      // k 2: object's end edge at the start
      {90900000 + 500, 320, 100, 220},   // clamping 1 keeps the object inside the page
      {181800000 - 20, 320, 100, 0},     // clamping 2 lifts a negative position to 0
      {123, 320, 50, 123},
      {0, 320, 50, 0},
      {50000, 320, 50, 50000},
      {-50000, 320, 50, -50000},
      {-60000, 320, 50, -60000},
      {50001, 320, 50, 50001},       // between codes: r above 100000 is not a code
      {262600000, 320, 0, 320},      // k 26: page end, clamped with the end edge winning
      {262600000, 320, 400, -80},    // the same with an object larger than the page
      {272700000, 320, 0, 272700000},   // beyond k 26: plain
      {-10100000, 320, 0, -10100000},   // below every code: plain
      {INT32_MAX, 320, 0, INT32_MAX},
      {INT32_MIN, 320, 0, INT32_MIN},
  };
  for (const RelCase& c : cases) {
    EXPECT_EQ(resolve_rel_coord(c.value, c.page, c.object), c.expected)
        << "value " << c.value << " page " << c.page << " object " << c.object;
  }
}

TEST(ResolveRelCoord, XYFormResolvesEachAxisAgainstItsOwnSizes) {
  const XYPair pos = resolve_rel_pos(XYPair{40400000, 60600000}, XYPair{320, 200},
                                     XYPair{100, 30});
  EXPECT_EQ(pos, (XYPair{110, 200}));
  EXPECT_EQ(resolve_rel_pos(XYPair{5, -7}, XYPair{320, 200}, XYPair{10, 10}), (XYPair{5, -7}));
}

TEST(RectContainsPoint, EdgesAreHalfOpen) {
  const RectType r{10, 20, 5, 3};
  EXPECT_TRUE(rect_contains_point(r, XYPair{10, 20}));
  EXPECT_TRUE(rect_contains_point(r, XYPair{14, 22}));
  EXPECT_FALSE(rect_contains_point(r, XYPair{15, 22}));
  EXPECT_FALSE(rect_contains_point(r, XYPair{14, 23}));
  EXPECT_FALSE(rect_contains_point(r, XYPair{9, 21}));
  EXPECT_FALSE(rect_contains_point(r, XYPair{12, 19}));
  EXPECT_FALSE(rect_contains_point(RectType{10, 20, 0, 3}, XYPair{10, 20}));
  // A rectangle reaching past the int32 range does not wrap around.
  EXPECT_TRUE(rect_contains_point(RectType{INT32_MAX - 1, 0, 10, 1}, XYPair{INT32_MAX, 0}));
}

TEST(YesOrNoText, AnyNonZeroFlagIsTrue) {
  EXPECT_EQ(yes_or_no_text(-1, "YES", "NO"), "YES");
  EXPECT_EQ(yes_or_no_text(1, "YES", "NO"), "YES");
  EXPECT_EQ(yes_or_no_text(0, "YES", "NO"), "NO");
}

}  // namespace
