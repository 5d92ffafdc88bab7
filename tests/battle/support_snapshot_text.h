// Reading back a headless player run's checkpoint screenshots: the 8-bit
// pictures, and where a text drawn in the player's default font shows in
// one of them (in any one colour, on any background).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "support/checkpoints.h"

namespace battle_test {

using Snapshot = ::Picture;
// An 8-bit BMP's pixels; an empty picture when it does not read.
inline Snapshot load_snapshot(const std::string& path) { return load_bmp(path); }
// The "checkpoint*" files of the folder, in name order.
inline std::vector<std::string> snapshot_files(const fixtures::TempDir& dir) { return checkpoints(dir); }

// A place where text shows: the top left of its first glyph cell, the
// column after its last lit pixel, and its colour.
struct TextAt {
  int x = 0, y = 0, end_x = 0, colour = 0;
};
// Every place where each lit pixel of text (default font, line 0) has one
// colour and no unlit pixel next to a lit one has that colour.
std::vector<TextAt> find_text(const Snapshot& pic, const std::string& text);

}  // namespace battle_test
