// What the back ends ask of the menus (src/menus): the stuck-script dialog
// that the interrupting keypress opens.
#pragma once
#include <string>
#include <vector>

#include "backends/interrupt.h"

// The modal "A script is stuck" dialog over the text lines; the player's
// choice (Cancel is "Continue running").
StuckScriptChoice stuck_script_dialog(const std::vector<std::string>& lines);
