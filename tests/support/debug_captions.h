// The debug menu's captions of a game as it starts, read from outside through
// "enginetool debug-captions": runs that walk the menu by key presses find
// their item's row here instead of counting it by hand.
#pragma once
#include <string>
#include <vector>

namespace test_support {

// One caption a line, in the menu's order.
std::vector<std::string> debug_menu_rows(const std::string& game);
// The row of caption in the menu; fails the test when it is missing.
int debug_menu_row(const std::string& game, const std::string& caption);

}  // namespace test_support
