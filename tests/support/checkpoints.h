// Reading back what a headless player run left: its checkpoint screenshots
// as 8-bit pictures.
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
// The "checkpoint*" files of the folder, in name order.
std::vector<std::string> checkpoints(const fixtures::TempDir& dir);
