// Where a text drawn in the player's default font shows in a checkpoint
// screenshot (in any one colour, on any background), and which of a run's
// screenshots show it.
#pragma once
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "support/checkpoints.h"

namespace menus_test {

// The top left of the text's first glyph cell and its colour.
struct TextAt {
  int x = 0, y = 0, colour = 0;
};
// Every place where each lit pixel of text (default font) has one colour
// and no unlit pixel next to a lit one has that colour.
std::vector<TextAt> find_text(const Picture& pic, const std::string& text);

// The run's checkpoint screenshots, in order.
std::vector<Picture> screenshots(const fixtures::TempDir& dir);
// The first screenshot from `from` on that shows text; -1 when none does.
int first_showing(const std::vector<Picture>& shots, const std::string& text, int from = 0);

}  // namespace menus_test
