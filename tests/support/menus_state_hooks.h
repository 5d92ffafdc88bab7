// Fakes of what the menu modules ask the outside, for tests.
#pragma once
#include <string>

// Replaces the file browser's test of whether a drive's volume can be read;
// null puts the OS layer's volume_present back.
void set_browse_volume_test(bool (*present)(const std::string& root));
