// What the file browser asks of the machine through a replaceable entry, so
// that a test can take a drive away.
#pragma once
#include <string>

// Whether a drive's volume can be read; the OS layer's volume_present.
extern bool (*browse_volume_present)(const std::string& root);
