// Shared between the os_posix*.cpp files only; not part of the platform
// layer's interface (that is os.h).
#pragma once
#include <string>

namespace os_posix {

// The path as the system wants it: every "\" read as "/".
std::string native_path(const std::string& path);

}  // namespace os_posix
