// The built-in defaults and limits of the game's mouse and touch options:
// what a game's general settings document ("general.reld") reads as when it
// lacks one of their nodes.
#pragma once
#include <cstdint>
#include <string>

// The node path of the one integer option.
inline constexpr const char* max_path_length_path = "/mouse/move_hero/max_path_length";
inline constexpr int32_t max_path_length_limit = 100000;

// The default of the boolean option at a node path; a path that is not an
// option is logged and reads as false.
bool default_gen_bool(const std::string& path);
// 0 for every path; a path other than max_path_length_path is logged.
int32_t default_gen_int(const std::string& path);
// For max_path_length_path, value clamped to 0..max_path_length_limit (a
// value outside is reported); any other path keeps its value.
int32_t enforce_max_path_length(const std::string& path, int32_t value);
