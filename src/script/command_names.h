// The table of built-in command names.
#pragma once
#include <cstdint>

constexpr int32_t builtin_named_commands = 438;   // ids that can carry a built-in name
extern const char* const builtin_command_names[builtin_named_commands];
