// Subcommand registry of enginetool. Each subsystem's file registers its
// subcommands with a static EngineCommand.
#pragma once
#include <string>
#include <vector>

using EngineArgs = std::vector<std::string>;
// Returns the process exit code. Output goes to stdout; failures print a
// message on stderr and return non-zero.
using EngineCommandFn = int (*)(const EngineArgs& args);

struct EngineCommand {
  EngineCommand(const char* name, const char* usage, int min_args, EngineCommandFn fn);
};

// Prints "enginetool: " + message on stderr and returns 1.
int engine_fail(const std::string& message);
