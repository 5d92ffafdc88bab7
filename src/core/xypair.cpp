#include "core/xypair.h"

#include <cstdlib>

#include "core/errors.h"
#include "core/needs_gamedata.h"

namespace {

struct CurrentMapShape {
  bool wraps;
  int64_t width, height;  // in tiles
};

CurrentMapShape current_map_shape() {
  // gmap word 5 is the edge mode; 1 wraps. No map loaded: gmap is empty.
  const bool wraps = gmap.size() > 5 && gmap[5] == 1;
  return CurrentMapShape{wraps, mapsizetiles.w, mapsizetiles.h};
}

}  // namespace

XYPair abs(const XYPair& a) { return XYPair{std::abs(a.x), std::abs(a.y)}; }

std::string xypair_str(const XYPair& pair) {
  return std::to_string(pair.x) + "," + std::to_string(pair.y);
}

std::string xypair_size_str(const XYPair& size) {
  return std::to_string(size.w) + "*" + std::to_string(size.h);
}

void xypair_move(XYPair& pair, int direction, int amount) {
  if (direction < 0 || direction > 3) {
    showbug("xypair_move: invalid direction " + std::to_string(direction));
    return;
  }
  move_xy_by_direction(pair.x, pair.y, direction, amount);
}

void move_xy_by_direction(int32_t& x, int32_t& y, int direction, int amount) {
  switch (direction) {
    case 0: y -= amount; break;
    case 1: x += amount; break;
    case 2: y += amount; break;
    case 3: x -= amount; break;
    default: break;
  }
}

int wrapdir_add(int direction, int turns, int step) {
  // Unsigned, so that a large negative product still wraps instead of overflowing.
  return int((unsigned(direction) + unsigned(turns) * unsigned(step)) & 3u);
}

int xypair_axis_direction(const XYPair& delta, int axis, int default_dir) {
  if (axis == 0) {
    if (delta.x < 0) return 3;
    if (delta.x > 0) return 1;
  } else if (axis == 1) {
    if (delta.y < 0) return 0;
    if (delta.y > 0) return 2;
  }
  return default_dir;
}

int xypair_direction_to(const XYPair& from, const XYPair& to, int default_dir) {
  const int64_t dx = int64_t(to.x) - from.x;
  const int64_t dy = int64_t(to.y) - from.y;
  const int64_t adx = dx < 0 ? -dx : dx;
  const int64_t ady = dy < 0 ? -dy : dy;
  if (adx == ady) return default_dir;  // equal positions included
  const CurrentMapShape map = current_map_shape();
  if (adx > ady) {
    int dir = dx > 0 ? 1 : 3;
    // Past half the map, the shorter way goes round the edge.
    if (map.wraps && double(adx) > map.width / 2.0) dir = dir == 1 ? 3 : 1;
    return dir;
  }
  int dir = dy > 0 ? 2 : 0;
  if (map.wraps && double(ady) > map.height / 2.0) dir = dir == 2 ? 0 : 2;
  return dir;
}

int xypair_manhattan_distance(const XYPair& a, const XYPair& b) {
  return int(std::llabs(int64_t(b.x) - a.x) + std::llabs(int64_t(b.y) - a.y));
}

int xypair_wrapped_distance(const XYPair& a, const XYPair& b, int32_t& squared) {
  int64_t dx = std::llabs(int64_t(b.x) - a.x);
  int64_t dy = std::llabs(int64_t(b.y) - a.y);
  const CurrentMapShape map = current_map_shape();
  if (map.wraps) {
    if (dx > map.width / 2) dx = map.width - dx;
    if (dy > map.height / 2) dy = map.height - dy;
  }
  squared = int32_t(dx * dx + dy * dy);
  return int(dx + dy);
}

int32_t wrap_step_in_range(int32_t value, int32_t min, int32_t max, int32_t step) {
  return int32_t(wrap_step_in_range64(value, min, max, step));
}

int64_t wrap_step_in_range64(int64_t value, int64_t min, int64_t max, int64_t step) {
  // An empty range has no value to wrap into (and a zero span would divide by
  // zero): leave the value alone.
  if (max < min) return value;
  // In 128 bits, so that neither the span of a full 64-bit range nor
  // value + step can overflow.
  const __int128 span = __int128(max) - min + 1;
  const __int128 offset = __int128(value) + step - min;
  return int64_t((offset % span + span) % span + min);
}

namespace {

void wrap_coord(int32_t& v, int64_t modulus) {
  // No map (a zero size) has nothing to wrap around.
  if (modulus <= 0) return;
  int64_t r = v % modulus;
  if (r < 0) r += modulus;
  v = int32_t(r);
}

}  // namespace

void wrap_xy_to_map(XYPair& pair, int unit) { wrap_xy_vars_to_map(pair.x, pair.y, unit); }

void wrap_xy_vars_to_map(int32_t& x, int32_t& y, int unit) {
  const CurrentMapShape map = current_map_shape();
  wrap_coord(x, int64_t(map.width) * unit);
  wrap_coord(y, int64_t(map.height) * unit);
}
