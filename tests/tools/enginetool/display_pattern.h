// The test pattern of "enginetool display", shared with the tests that read
// the window back: a 320 x 200 page whose pixel (x, y) has palette index
// (x + y) & 255, and a palette in which index i is the 3-3-2 colour
// red = bits 7-5, green = bits 4-2, blue = bits 1-0 of i, each widened by
// repeating its bits (so 8-bit screens with SDL's default palette show it
// exactly).
#pragma once
#include <cstdint>

#include "core/needs_gfx.h"

constexpr int kDisplayPatternWidth = 320;
constexpr int kDisplayPatternHeight = 200;

inline uint8_t display_pattern_index(int x, int y) { return static_cast<uint8_t>((x + y) & 255); }

inline RGBcolor display_pattern_colour(int i) {
  uint8_t r = i & 0xE0, g = (i << 3) & 0xE0, b = (i << 6) & 0xC0;
  r |= r >> 3 | r >> 6;
  g |= g >> 3 | g >> 6;
  b |= b >> 2 | b >> 4 | b >> 6;
  return RGBcolor{b, g, r, 255};
}
