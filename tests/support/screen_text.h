// Where a text drawn in the player's default font shows in a checkpoint
// screenshot (in any one colour, on any background), and which of a run's
// screenshots show it. 8-bit shots compare palette indices, 24- and 32-bit
// ones 0xRRGGBB colours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "support/checkpoints.h"

namespace test_support {

// A place where text shows: the top left of its first glyph cell, the
// column after its last lit pixel, and its colour (a palette index in an
// 8-bit shot, 0xRRGGBB in the others).
struct TextAt {
  int x = 0, y = 0, end_x = 0;
  uint32_t colour = 0;
};
// Every place where each lit pixel of text (default font, line 0) has one
// colour and no unlit pixel next to a lit one has that colour.
std::vector<TextAt> find_text(const Picture& pic, const std::string& text);
std::vector<TextAt> find_text(const RgbPicture& pic, const std::string& text);

// The folder's checkpoint screenshots as 8-bit pictures, in order.
std::vector<Picture> screenshots(const fixtures::TempDir& dir);
// The first screenshot from `from` on that shows text; -1 when none does.
int first_showing(const std::vector<Picture>& shots, const std::string& text, int from = 0);

}  // namespace test_support
