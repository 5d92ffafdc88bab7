// What the save games ask of the debug tools (src/debug).
#pragma once

// The next numbered checkpoint screenshot of the automated-testing modes.
void write_checkpoint();
