// Shared between the os_posix*.cpp files only; not part of the platform
// layer's interface (that is os.h).
#pragma once
#include <string>

namespace os_posix {

// The path as the system wants it: every "\" read as "/".
std::string native_path(const std::string& path);

// Each file's share of reset_os_state.
void reset_clipboard_store();
void reset_process_state();

}  // namespace os_posix
