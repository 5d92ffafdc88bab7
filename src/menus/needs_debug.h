// What the menus ask of the debug tools' file prompts (src/debug).
#pragma once
#include <string>

// Writes "<key>.txt" in the help folder, trimmed, through a file beside it
// that is then renamed; false (reported) when the key is not plain or the
// file cannot be written.
bool save_help_file(const std::string& helpkey, const std::string& text);

// The automated-testing checkpoint: a screenshot and the state line of the
// debug log (the script error dialog takes one when it opens).
void write_checkpoint();
// write_checkpoint on the ticks of the "autosnap" interval; modal loops
// call it after showing their page.
void autosnap_checkpoint();
