/*
 * Checks the pair operators, the direction and distance helpers and the wrapping functions against
 * literal results. Most cases are pure calls, but the map tests depend on two globals, gmap and
 * mapsizetiles, which the CurrentMap fixture fills through load_map and resets after each test.
 * Each such test must therefore load a map before its first call. Movement by an invalid direction
 * is checked through the log as well as through the unchanged pair.
 */
#include "core/xypair.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "support/temp_log.h"

namespace {

class XYPairReports : public TempLogTest {
 protected:
  XYPairReports() : TempLogTest("qnd_xy") {}
};

}  // namespace

// w and h share storage with x and y, so writing p.w = 5 must show up in p.x, and the pair stays
// two 32-bit values, 8 bytes in all.
TEST(XYPair, SizeFieldsAliasPositionFields) {
  XYPair p{320, 200};
  EXPECT_EQ(p.w, 320);
  EXPECT_EQ(p.h, 200);
  p.w = 5;
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(XYPair{}, (XYPair{0, 0}));
  static_assert(sizeof(XYPair) == 8);
}

// Ordering holds only if both components satisfy it, and yields -1 for true and 0 for false. {3,5}
// < {4,5} is 0 because 5 < 5 fails although 3 < 4 holds. A plain number is compared with both
// components: > 3 fails on x, <= 4 fails on y.
TEST(XYPair, ComparisonsHoldOnBothComponents) {
  const XYPair a{3, 5};
  EXPECT_EQ(a >= (XYPair{3, 5}), -1);
  EXPECT_EQ(a >= (XYPair{4, 0}), 0);
  EXPECT_EQ(a < (XYPair{4, 6}), -1);
  EXPECT_EQ(a < (XYPair{4, 5}), 0);
  EXPECT_EQ(a > 2, -1);
  EXPECT_EQ(a > 3, 0);
  EXPECT_EQ(a <= 5, -1);
  EXPECT_EQ(a <= 4, 0);
  EXPECT_TRUE(a == (XYPair{3, 5}));
  EXPECT_TRUE(a != (XYPair{3, 6}));
}

// The remainder takes the sign of the left operand: -7 % 3 is -1, and 7 % -4 is 3.
TEST(XYPair, ModuloTruncatesTowardZeroAndAbs) {
  EXPECT_EQ((XYPair{-7, 7} % 3), (XYPair{-1, 1}));
  EXPECT_EQ((XYPair{-7, 7} % XYPair{4, -4}), (XYPair{-3, 3}));
  EXPECT_EQ(abs(XYPair{-3, 4}), (XYPair{3, 4}));
}

TEST(XYPair, TextForms) {
  EXPECT_EQ(xypair_str(XYPair{-3, 12}), "-3,12");
  EXPECT_EQ(xypair_size_str(XYPair{320, 200}), "320*200");
}

TEST_F(XYPairReports, MoveByDirection) {
  struct Case {
    int dir;
    XYPair want;
  };
  // Directions run clockwise from 0, which lowers y: 1 raises x, 2 raises y and 3 lowers x. Both
  // functions must agree on each.
  for (Case c : {Case{0, {10, 7}}, Case{1, {13, 10}}, Case{2, {10, 13}}, Case{3, {7, 10}}}) {
    XYPair p{10, 10};
    xypair_move(p, c.dir, 3);
    EXPECT_EQ(p, c.want) << c.dir;
    int32_t x = 10, y = 10;
    move_xy_by_direction(x, y, c.dir, 3);
    EXPECT_EQ((XYPair{x, y}), c.want) << c.dir;
  }
  XYPair p{1, 2};
  xypair_move(p, 4, 1);
  EXPECT_EQ(p, (XYPair{1, 2}));
  EXPECT_TRUE(logged("xypair_move: invalid direction 4"));
  xypair_move(p, -1, 1);
  EXPECT_TRUE(logged("xypair_move: invalid direction -1"));
  // The form taking separate coordinates must also leave them alone on a bad direction.
  int32_t x = 1, y = 2;
  move_xy_by_direction(x, y, 7, 5);
  EXPECT_EQ((XYPair{x, y}), (XYPair{1, 2}));
}

TEST(Directions, WrapdirAddTurnsByQuarters) {
  EXPECT_EQ(wrapdir_add(3, 1, 1), 0);
  EXPECT_EQ(wrapdir_add(0, -1, 1), 3);
  EXPECT_EQ(wrapdir_add(1, 2, 1), 3);
  // 2 + (-3 * 2) is -4, which comes back into 0..3 as 0.
  EXPECT_EQ(wrapdir_add(2, -3, 2), 0);
  EXPECT_EQ(wrapdir_add(1, INT_MIN + 1, 2), 3);  // no overflow trap on a huge product
}

// The second argument picks the component, 0 for x and 1 for y, and only its sign matters. A zero
// component or another axis number returns the third argument.
TEST(Directions, AxisDirection) {
  EXPECT_EQ(xypair_axis_direction(XYPair{-2, 5}, 0, 9), 3);
  EXPECT_EQ(xypair_axis_direction(XYPair{2, 5}, 0, 9), 1);
  EXPECT_EQ(xypair_axis_direction(XYPair{0, 5}, 0, 9), 9);
  EXPECT_EQ(xypair_axis_direction(XYPair{2, -5}, 1, 9), 0);
  EXPECT_EQ(xypair_axis_direction(XYPair{2, 5}, 1, 9), 2);
  EXPECT_EQ(xypair_axis_direction(XYPair{2, 0}, 1, 9), 9);
  EXPECT_EQ(xypair_axis_direction(XYPair{2, 5}, 2, 9), 9);
}

TEST(Directions, ManhattanDistance) {
  EXPECT_EQ(xypair_manhattan_distance(XYPair{1, 1}, XYPair{-2, 5}), 7);
  EXPECT_EQ(xypair_manhattan_distance(XYPair{4, 4}, XYPair{4, 4}), 0);
}

TEST(Wrapping, StepInRange) {
  struct Case {
    int32_t value, min, max, step, want;
  };
  // The result is min plus the non-negative remainder of value + step - min over the span max -
  // min + 1. For {2, 1, 3, -7}, 2 - 7 - 1 is -6, a multiple of the span 3, so the result is 1. For
  // {-20, -5, -1, 3} the offset -12 over 5 leaves 3, giving -2. With step 0, 9 is still brought
  // into 0..5 as 3.
  for (Case c : {Case{5, 0, 5, 1, 0}, Case{0, 0, 5, -1, 5}, Case{2, 1, 3, -7, 1},
                 Case{3, 3, 3, 1, 3}, Case{-20, -5, -1, 3, -2}, Case{9, 0, 5, 0, 3},
                 // value + step past the 32-bit range
                 Case{INT_MAX, 0, 9, INT_MAX, 4},
                 // the whole 32-bit range
                 Case{INT_MAX, INT_MIN, INT_MAX, 1, INT_MIN}}) {
    EXPECT_EQ(wrap_step_in_range(c.value, c.min, c.max, c.step), c.want)
        << c.value << " in " << c.min << ".." << c.max << " by " << c.step;
    EXPECT_EQ(wrap_step_in_range64(c.value, c.min, c.max, c.step), c.want);
  }
  // The span here is 2^64, one more than an unsigned 64-bit value can hold, so it can't be used
  // directly as a divisor.
  EXPECT_EQ(wrap_step_in_range64(INT64_MAX, INT64_MIN, INT64_MAX, 1), INT64_MIN);
  EXPECT_EQ(wrap_step_in_range64(int64_t(1) << 40, 0, 9, 1), ((int64_t(1) << 40) + 1) % 10);
}

TEST(Wrapping, EmptyRangeLeavesTheValue) {
  // max = min - 1 would divide by a zero span; lower max gives a negative one.
  EXPECT_EQ(wrap_step_in_range(4, 0, -1, 1), 4);
  EXPECT_EQ(wrap_step_in_range(4, 5, 2, -1), 4);
  EXPECT_EQ(wrap_step_in_range64(4, 0, -1, 1), 4);
}

namespace {

// The current map as a loaded map leaves it: its general data (word 5 the
// edge mode) and its size in tiles.
class CurrentMap : public ::testing::Test {
 protected:
  // Both globals outlive the fixture, so they are emptied to keep one test's map from reaching the
  // next.
  void TearDown() override {
    gmap.clear();
    mapsizetiles = XYPair{};
  }
  static void load_map(int wide, int high, bool wraps) {
    gmap.assign(20, 0);
    gmap[5] = wraps ? 1 : 0;
    mapsizetiles = XYPair{wide, high};
  }
};

}  // namespace

TEST_F(CurrentMap, DirectionToTakesTheShorterWayRoundAWrappingMap) {
  struct Case {
    XYPair from, to;
    int plain, wrapped;  // on a 20 x 10 map that does not wrap, and one that does
  };
  // On the wrapping map a difference greater than half the size is replaced by the shorter way
  // round before the axes are compared. From {1,1} to {12,2}, dx is 11 > 10 and becomes -9, which
  // outweighs dy = 1 and gives 3. From {0,8} to {1,2}, dy is -6 and becomes 4, giving 2.
  for (Case c : {Case{{1, 1}, {18, 1}, 1, 3}, Case{{18, 1}, {1, 1}, 3, 1},
                 Case{{1, 1}, {11, 1}, 1, 1},    // exactly half: no reversal
                 Case{{1, 1}, {12, 2}, 1, 3},
                 Case{{0, 1}, {0, 8}, 2, 0},     // 7 > 10 / 2
                 Case{{0, 8}, {1, 2}, 0, 2},
                 Case{{0, 1}, {0, 5}, 2, 2},
                 Case{{3, 3}, {3, 3}, 9, 9},     // equal: the default
                 Case{{0, 0}, {4, -4}, 9, 9}}) { // |dx| = |dy|: the default
    load_map(20, 10, false);
    EXPECT_EQ(xypair_direction_to(c.from, c.to, 9), c.plain) << xypair_str(c.to);
    load_map(20, 10, true);
    EXPECT_EQ(xypair_direction_to(c.from, c.to, 9), c.wrapped) << xypair_str(c.to);
  }
}

// The return value is the sum of both axis distances, while sq receives the sum of their squares.
// Across 20 tiles, 17 becomes 20 - 17 = 3, so sq is 9; without wrapping it is 17 * 17 = 289.
TEST_F(CurrentMap, WrappedDistance) {
  int32_t sq = -1;
  load_map(20, 10, true);
  EXPECT_EQ(xypair_wrapped_distance(XYPair{1, 1}, XYPair{18, 1}, sq), 3);
  EXPECT_EQ(sq, 9);
  EXPECT_EQ(xypair_wrapped_distance(XYPair{1, 1}, XYPair{11, 7}, sq), 10 + 4);  // half stays
  EXPECT_EQ(sq, 100 + 16);
  load_map(21, 10, true);
  EXPECT_EQ(xypair_wrapped_distance(XYPair{0, 0}, XYPair{11, 0}, sq), 10);  // 11 > 21 / 2 = 10
  load_map(20, 10, false);
  EXPECT_EQ(xypair_wrapped_distance(XYPair{1, 1}, XYPair{18, 1}, sq), 17);
  EXPECT_EQ(sq, 289);
  gmap.clear();  // no map loaded: nothing wraps
  EXPECT_EQ(xypair_wrapped_distance(XYPair{18, 1}, XYPair{1, 1}, sq), 17);
}

// The last argument is the size of a tile in the units of the position. With 20, the 10 x 5 map
// spans 200 x 100, so x = -1 becomes 199; with 1 it spans 10 x 5, so {25,-6} becomes {5,4}. A
// position exactly on the far edge, such as y = 100, becomes 0.
TEST_F(CurrentMap, WrapXYToMap) {
  load_map(10, 5, false);  // wraps whatever the edge mode
  XYPair p{-1, 7};
  wrap_xy_to_map(p, 20);
  EXPECT_EQ(p, (XYPair{199, 7}));
  p = XYPair{25, -6};
  wrap_xy_to_map(p, 1);
  EXPECT_EQ(p, (XYPair{5, 4}));
  int32_t x = -200, y = 100;
  wrap_xy_vars_to_map(x, y, 20);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  // A map of no size has nothing to wrap around (and nothing to divide by).
  load_map(0, 0, true);
  p = XYPair{-3, 4};
  wrap_xy_to_map(p, 20);
  EXPECT_EQ(p, (XYPair{-3, 4}));
}
