// What the core asks of the file layer (src/storage) that storage's own
// headers cannot give it: the core's exit path must reach the file layer
// without including a higher library's headers.
#pragma once

// Really closes every file that the file layer keeps open lazily; the exit
// routine calls it before the process ends so that nothing stays unflushed.
void really_close_lazy_files();

#include <string>
#include <vector>

// Whole text files, read and written through the file layer so that its open
// filter and write guard see them like any other file (src/storage/folders.h).
std::string read_file_as_string(const std::string& filename, bool report_failure, bool& success);
bool lines_to_file(const std::vector<std::string>& lines, const std::string& filename,
                   const std::string& lineend);

// The "support" folder of helper programs inside the settings folder, made
// when asked to (src/storage/folders.h).
std::string get_support_dir(bool create);
// A setting from the game's settings file, else the global one
// (src/storage/settings.h).
std::string read_config_str(const std::string& key, const std::string& default_value);

// The help text of a help key, and whether its file exists
// (src/storage/folders.h).
std::string load_help_file(const std::string& helpkey, bool& found);
