// The tag debugger overlay: a list of tags to watch and change while the
// game runs under it.
#pragma once
#include <cstdint>
#include <string>

struct MenuState;

// Keys, then drawing onto page; never waits.
void tag_debugger(int32_t page);
// Tags the engine overwrites on each tag update (hero and item automatic tags).
bool tag_is_autoset(int32_t tag);
// The text of one row of the list.
std::string tag_debugger_row_text(int32_t tag);
// The overlay's menu state (kept for the whole run).
MenuState& tag_debugger_state();
// The menu state's size for the mode and a screen of height pixels.
int32_t tag_debugger_size(int32_t mode, int32_t screen_height);
