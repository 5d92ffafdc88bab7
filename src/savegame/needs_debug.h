// What the save games ask of the debug tools (src/debug).
#pragma once

// The automated-testing checkpoint on the ticks of the "autosnap" interval.
void autosnap_checkpoint();
