// The Steam library's start from a given path, shared with the module's
// tests.
#pragma once
#include <string>

namespace steam_link_state {

// Loads the library at this absolute path and starts Steam through it;
// true when it runs (already running counts).
bool start(const std::string& path);

}  // namespace steam_link_state
