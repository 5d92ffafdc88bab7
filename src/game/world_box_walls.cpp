// A rectangle moved through the pass map's walls, stopping at the first
// grid line where a wall stands in its way.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/world_seams.h"
#include "game/world_walls.h"

namespace {

int32_t floor_grid(int32_t v) {
  int32_t q = v / kTileSize;
  if (v % kTileSize != 0 && v < 0) --q;
  return q * kTileSize;
}
int32_t ceil_grid(int32_t v) { return -floor_grid(-v); }
int32_t floor_tile(int32_t v) { return floor_grid(v) / kTileSize; }

struct Crossing {
  bool crosses = false;
  double fraction = 999;
  int32_t line = 0;   // the grid line reached
};

// The next grid line on one axis: moving forward the first one at or beyond
// the leading edge, otherwise the one at or before the near edge.
Crossing next_crossing(int32_t pos, int32_t size, int32_t delta, const int32_t* passed) {
  Crossing c;
  if (delta > 0) {
    c.line = ceil_grid(pos + size);
    if (passed && *passed == c.line) c.line += kTileSize;
    const int32_t gap = c.line - (pos + size);
    if (delta > gap) {
      c.crosses = true;
      c.fraction = double(gap) / delta;
    }
  } else if (delta < 0) {
    c.line = floor_grid(pos);
    if (passed && *passed == c.line) c.line -= kTileSize;
    const int32_t gap = pos - c.line;
    if (-delta > gap) {
      c.crosses = true;
      c.fraction = double(gap) / -delta;
    }
  }
  return c;
}

struct BoxWalls {
  bool vehicle_test, outside_is_wall;
  bool edge(int32_t tx, int32_t ty, int d) const {
    return check_wall_edge(tx, ty, d, vehicle_test, outside_is_wall, false);
  }
  // Crossing vertical line gx moving right (dir 1) or left (dir 3) with rows y..y+h-1.
  bool vertical_hit(int32_t gx, int32_t y, int32_t h, bool right) const {
    const int32_t col = right ? gx / kTileSize : gx / kTileSize - 1;
    const int32_t r0 = floor_tile(y), r1 = floor_tile(y + h - 1);
    for (int32_t r = r0; r <= r1; ++r) {
      if (edge(col, r, right ? 3 : 1)) return true;
      if (r < r1 && edge(col, r, 2)) return true;
    }
    return false;
  }
  bool horizontal_hit(int32_t gy, int32_t x, int32_t w, bool down) const {
    const int32_t row = down ? gy / kTileSize : gy / kTileSize - 1;
    const int32_t c0 = floor_tile(x), c1 = floor_tile(x + w - 1);
    for (int32_t c = c0; c <= c1; ++c) {
      if (edge(c, row, down ? 0 : 2)) return true;
      if (c < c1 && edge(c, row, 1)) return true;
    }
    return false;
  }
};

}  // namespace

int32_t move_box_with_walls(int32_t x, int32_t y, XYPair& out, int32_t w, int32_t h, int32_t dx,
                            int32_t dy, bool vehicle_test, bool outside_is_wall) {
  const BoxWalls walls{vehicle_test, outside_is_wall};
  w = std::max(w, 1);
  h = std::max(h, 1);
  // Each round reaches at least one more grid line, so the rounds are bounded
  // by the lines the movement spans.
  int32_t passed_x = 0, passed_y = 0;
  bool have_x = false, have_y = false;
  for (int round = 0; round < 1 << 20; ++round) {
    const Crossing cx = next_crossing(x, w, dx, have_x ? &passed_x : nullptr);
    const Crossing cy = next_crossing(y, h, dy, have_y ? &passed_y : nullptr);
    if (!cx.crosses && !cy.crosses) break;
    // On a tie the horizontal grid line (vertical movement) comes first.
    const bool vertical_first = cy.crosses && (!cx.crosses || cy.fraction <= cx.fraction);
    int32_t mx, my;
    if (vertical_first) {
      const int32_t ny = dy > 0 ? cy.line - h : cy.line;
      my = ny - y;
      mx = dy != 0 ? int32_t(std::lround(double(dx) * my / dy)) : 0;
    } else {
      const int32_t nx = dx > 0 ? cx.line - w : cx.line;
      mx = nx - x;
      my = dx != 0 ? int32_t(std::lround(double(dy) * mx / dx)) : 0;
    }
    x += mx;
    y += my;
    dx -= mx;
    dy -= my;
    // Both lines reached at once: the box sits on a grid corner.
    const bool both = cx.crosses && cy.crosses && cx.fraction == cy.fraction;
    int32_t hit = 0;
    if (vertical_first || both)
      if (walls.horizontal_hit(cy.line, x, w, dy > 0)) hit |= dy > 0 ? 4 : 1;
    if (!vertical_first || both)
      if (walls.vertical_hit(cx.line, y, h, dx > 0)) hit |= dx > 0 ? 2 : 8;
    if (hit) {
      out = XYPair{x, y};
      return hit;
    }
    if (vertical_first || both) {
      passed_y = cy.line;
      have_y = true;
    }
    if (!vertical_first || both) {
      passed_x = cx.line;
      have_x = true;
    }
    if (both) {
      // A diagonal step through the corner: the diagonal tile's walls that
      // face the motion.
      const int32_t col = dx > 0 ? cx.line / kTileSize : cx.line / kTileSize - 1;
      const int32_t row = dy > 0 ? cy.line / kTileSize : cy.line / kTileSize - 1;
      if (walls.edge(col, row, dx > 0 ? 3 : 1) || walls.edge(col, row, dy > 0 ? 0 : 2)) {
        out = XYPair{x, y};
        return ((dx > 0 ? 2 : 8) | (dy > 0 ? 4 : 1)) << 24;
      }
    }
  }
  out = XYPair{int32_t(uint32_t(x) + uint32_t(dx)), int32_t(uint32_t(y) + uint32_t(dy))};
  return 0;
}
