// Relative coordinates: positions and sizes given against the page.
#include <algorithm>
#include <cstdint>

#include "core/needs_menus.h"

int resolve_rel_coord(int32_t value, int32_t page_size, int32_t object_size) {
  // 64-bit throughout: a plain value near the int32 limits must come back
  // unchanged rather than overflow on the way.
  const int64_t s = int64_t{value} + 50000;
  const int64_t k = s / 10100000;   // truncates toward zero
  const int64_t r = s - k * 10100000;
  if (s < -10099999 || s > 272699999 || r < 0 || r > 100000) return value;

  const int64_t page = page_size;
  const int64_t object = object_size;
  int64_t p = r - 50000;
  switch ((k % 9) / 3) {   // page anchor
    case 1: p += page / 2; break;
    case 2: p += page; break;
  }
  switch (k % 3) {         // object alignment
    case 1: p -= object / 2; break;
    case 2: p -= object; break;
  }
  switch (k / 9) {         // clamping
    case 1:   // inside the page, start edge winning when the object is larger
      p = std::min(p, page - object);
      if (p <= 0) p = 0;
      break;
    case 2:   // inside the page, end edge winning
      p = std::max<int64_t>(p, 0);
      p = std::min(p, page - object);
      break;
  }
  return static_cast<int>(p);
}

XYPair resolve_rel_pos(XYPair position, XYPair page_size, XYPair object_size) {
  return XYPair{resolve_rel_coord(position.x, page_size.w, object_size.w),
                resolve_rel_coord(position.y, page_size.h, object_size.h)};
}

bool rect_contains_point(const RectType& rect, XYPair point) {
  // 64-bit sums: a rectangle reaching past the int32 range still contains
  // the points up to its far edge.
  return rect.x <= point.x && int64_t{point.x} < int64_t{rect.x} + rect.wide &&
         rect.y <= point.y && int64_t{point.y} < int64_t{rect.y} + rect.high;
}
