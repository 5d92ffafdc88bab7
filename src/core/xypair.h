// XYPair, the small value type for a position or a size, with the map world's
// four directions (0 up, 1 right, 2 down, 3 left) and the wrapping helpers
// that keep values inside a range or a position inside a wrapping map.
#pragma once
#include <cstdint>
#include <string>

struct XYPair {
  // A size reads the same fields as width and height.
  union {
    int32_t x = 0;
    int32_t w;
  };
  union {
    int32_t y = 0;
    int32_t h;
  };

  friend bool operator==(const XYPair& a, const XYPair& b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const XYPair& a, const XYPair& b) { return !(a == b); }
};

// The comparisons give -1 for true and 0 for false, like the rest of the
// program's booleans; each holds only when it holds for both components.
inline int operator>=(const XYPair& a, const XYPair& b) { return -(a.x >= b.x && a.y >= b.y); }
inline int operator<(const XYPair& a, const XYPair& b) { return -(a.x < b.x && a.y < b.y); }
inline int operator>(const XYPair& a, int32_t n) { return -(a.x > n && a.y > n); }
inline int operator<=(const XYPair& a, int32_t n) { return -(a.x <= n && a.y <= n); }
// Remainders truncate toward zero (the sign of the dividend).
inline XYPair operator%(const XYPair& a, const XYPair& b) { return XYPair{a.x % b.x, a.y % b.y}; }
inline XYPair operator%(const XYPair& a, int32_t n) { return XYPair{a.x % n, a.y % n}; }
XYPair abs(const XYPair& a);

std::string xypair_str(const XYPair& pair);        // "x,y"
std::string xypair_size_str(const XYPair& size);   // "w*h"

void xypair_move(XYPair& pair, int direction, int amount = 1);
// The direction controls that repeat (every 90 ms when step is 1, else every
// 55 ms) move the pair by step; while the mouse holds any of mouse_buttons
// its movement since the last input update is added. True when it moved.
bool xypair_nudge_by_input(XYPair& pair, int step, int mouse_buttons);
void move_xy_by_direction(int32_t& x, int32_t& y, int direction, int amount = 1);
int wrapdir_add(int direction, int turns, int step = 1);
// On axis 0 the sign of delta.x gives left or right, on axis 1 the sign of
// delta.y up or down; zero or another axis gives default_dir.
int xypair_axis_direction(const XYPair& delta, int axis, int default_dir);
// Direction of the dominant axis from one tile to another, going round the
// edge of the current map when that wraps and the way round is shorter.
int xypair_direction_to(const XYPair& from, const XYPair& to, int default_dir);
int xypair_manhattan_distance(const XYPair& a, const XYPair& b);
// dx + dy, each the shorter way round a wrapping current map.
int xypair_wrapped_distance(const XYPair& a, const XYPair& b, int32_t& squared);

// value + step wrapped into min..max. An empty range (max < min) leaves value
// as it is.
int32_t wrap_step_in_range(int32_t value, int32_t min, int32_t max, int32_t step);
int64_t wrap_step_in_range64(int64_t value, int64_t min, int64_t max, int64_t step);
// Wrap a position into the current map; unit is 1 for tiles, the tile size for
// pixels.
void wrap_xy_to_map(XYPair& pair, int unit);
void wrap_xy_vars_to_map(int32_t& x, int32_t& y, int unit);
