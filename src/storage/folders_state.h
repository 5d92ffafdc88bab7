// The folders this program made and may therefore delete, shared with the
// folder module's tests.
#pragma once
#include <filesystem>
#include <vector>

namespace folders_state {

// Resolved paths, as register_owned_folder enters them.
std::vector<std::filesystem::path>& owned_folders();

}  // namespace folders_state
