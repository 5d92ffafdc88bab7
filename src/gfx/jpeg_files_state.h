// The kept answer of the search for the jpegtran program, shared with the
// module's tests.
#pragma once
#include <optional>
#include <string>

namespace jpeg_files_state {

extern std::optional<std::string> jpegtran_path;

}  // namespace jpeg_files_state
