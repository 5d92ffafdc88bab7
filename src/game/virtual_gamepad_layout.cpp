#include "game/virtual_gamepad_layout.h"

#include "game/reset_gamepads.h"

// One reader of the layouts: the battle's switch is the same load as the
// per-game start values'.
void set_virtual_gamepad_layout(const std::string& name) { load_virtual_gamepad_buttons(name); }
