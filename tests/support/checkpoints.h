// Reading back what a headless player run left: its checkpoint screenshots
// as 8-bit pictures, or as colours where a tool drew on a page of 24 or 32
// bits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/lumps.h"

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// An 8-bit BMP's pixels; an empty picture when it does not read.
Picture load_bmp(const std::string& path);

// A checkpoint as 0xRRGGBB pixels (8-bit ones through their palette).
struct RgbPicture {
  int w = 0, h = 0, bits = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  bool empty() const { return w == 0; }
};
// A BMP of 8, 24 or 32 bits; an empty picture when it does not read.
RgbPicture load_rgb(const std::string& path);
// The picture cut to the rectangle, with what lies outside the picture
// counted as no colour of it: a text searched for where a screen draws it,
// rather than over the whole page.
RgbPicture crop(const RgbPicture& pic, int x0, int y0, int w, int h);
// The "checkpoint*" files of the folder, in name order.
std::vector<std::string> checkpoints(const std::string& folder);
std::vector<std::string> checkpoints(const fixtures::TempDir& dir);
