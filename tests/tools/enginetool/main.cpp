#include "tools/enginetool/enginetool.h"

#include <cstdio>
#include <map>

#include "core/errors.h"
#include "support/core_state_hooks.h"

namespace {
struct Entry {
  const char* usage;
  int min_args;
  EngineCommandFn fn;
};
std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> commands;
  return commands;
}
int usage() {
  std::fprintf(stderr, "usage: enginetool COMMAND ARGS...\ncommands:\n");
  for (const auto& [name, e] : registry()) std::fprintf(stderr, "  %s %s\n", name.c_str(), e.usage);
  return 2;
}
}  // namespace

EngineCommand::EngineCommand(const char* name, const char* usage, int min_args, EngineCommandFn fn) {
  registry()[name] = Entry{usage, min_args, fn};
}

int engine_fail(const std::string& message) {
  std::fprintf(stderr, "enginetool: %s\n", message.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  auto it = registry().find(argv[1]);
  if (it == registry().end()) return usage();
  EngineArgs args(argv + 2, argv + argc);
  // A door is not interactive, even from a terminal: messages that would
  // wait for a key are shown and the run goes on, as an unattended one does.
  set_message_fallback_waits_for_tests(false);
  if (static_cast<int>(args.size()) < it->second.min_args) {
    std::fprintf(stderr, "usage: enginetool %s %s\n", argv[1], it->second.usage);
    return 2;
  }
  return it->second.fn(args);
}
