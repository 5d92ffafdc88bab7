// What the script error reports ask of the menus (src/menus).
#pragma once
#include <string>
#include <vector>

// A modal dialog: the title, the body text and a menu of choices. Returns
// the index of the chosen entry, -1 for Cancel, or -2 when the player asked
// to quit the program.
int script_error_dialog(const std::string& title, const std::string& body,
                        const std::vector<std::string>& choices);
