// What the back ends ask of the script interpreter (src/script): the
// stuck-script dialog stops scripts.
#pragma once

// Stops the fibre of the running script.
void killscriptthread();
// Stops every script.
void killallscripts();
// Pause and resume the script profiler around the dialog.
void stop_script_timing();
void start_script_timing();
