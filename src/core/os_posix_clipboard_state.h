// The in-process clipboard store (used without an X clipboard), shared with
// the module's tests.
#pragma once
#include <mutex>
#include <string>

namespace os_posix_clipboard_state {

extern std::mutex store_mutex;
extern std::string store_text;

}  // namespace os_posix_clipboard_state
