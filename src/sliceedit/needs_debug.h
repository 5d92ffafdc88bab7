// What the slice editor's menus ask of the debug tools (src/debug).
#pragma once

// The automated-testing checkpoint on the ticks of the "autosnap" interval;
// modal loops call it after showing their page.
void autosnap_checkpoint();
