// What the back ends ask of the slice editor's settings screens
// (src/sliceedit): the engine settings menu that Ctrl/Shift+F7 opens.
#pragma once

void engine_settings_menu();
