// The mouse options menu: the game's "/mouse" settings, shown and changed
// in the running game (never written to the game's files).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MouseOptionItem {
  int32_t code = 0;
  std::string caption;   // with its value
};

// The menu's lines from the current settings.
std::vector<MouseOptionItem> mouse_option_items();
// Flips the yes/no setting of code (missing node: from its default).
void flip_mouse_option(int32_t code);
// The node path of a code; "" for none.
std::string mouse_option_path(int32_t code);
