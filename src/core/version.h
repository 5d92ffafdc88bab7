// The program's version, as logged at start-up and written into the
// documents it saves (the build-information nodes).
#pragma once
#include <cstdint>
#include <string>

constexpr const char* version_product = "QUENDARO Game";
constexpr const char* version_branch_name = "wip";
// The source revision of this build and the revision its branch was made
// from; 0 would mean "unknown" and is never written.
constexpr int32_t version_revision = 1;
constexpr int32_t version_branch_revision = 1;

// The day this file was compiled, as yyyymmdd.
int32_t version_build_date();
// Product name, " wip " and the build date: "QUENDARO Game wip 20250101".
std::string short_version();
// The short version, the build date and revision, the built-in back ends,
// the compiler, the processor and the platform.
std::string long_version();
// The options this build was compiled with (" debug", " asan"...); may be
// empty.
std::string build_options_text();
