// What the debug tools ask of the slice editor library (src/sliceedit),
// whose modular menus they are built on.
#pragma once

// The Engine Settings menu, floating over the current screen.
void engine_settings_menu();
