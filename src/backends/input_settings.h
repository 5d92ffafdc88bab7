// Input settings of the game read from its general settings document: the
// safe-zone margin and the right-click menu. (Their built-in defaults:
// backends/general_option_defaults.h.)
#pragma once
#include <cstdint>

// 8 on consoles, else 0.
int32_t default_margin();
// "safe_margin" under "console_options" when present, else default_margin().
int32_t default_margin_for_console();
// The Menu key, or with "/mouse/menu_right_click" a right-button release.
bool menu_key_or_right_click();
