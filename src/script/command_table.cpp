#include "script/command_table.h"

#include <array>
#include <string>

#include "script/commands/families.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_cache.h"
#include "script/script_profiling.h"

namespace {

// The id being dispatched, for the one handler that every unbuilt id shares.
int32_t dispatching_id = 0;

void unsupported_command() {
  const int32_t id = dispatching_id;
  scripterr_filtered("Unsupported script command " + std::to_string(id) + " " + commandname(id) +
                         ". Try downloading the latest version of the QUENDARO.",
                     serrCorrupt);
}

struct Table {
  std::array<CommandHandler, max_command_id + 1> handlers;
  Table() { handlers.fill(unsupported_command); }
};
Table entries;

// Filled once, before the first command runs.
const Table& table() {
  static const bool filled = [] {
    register_all_command_families();
    return true;
  }();
  (void)filled;
  return entries;
}

}  // namespace

void register_command(int32_t id, CommandHandler handler) {
  if (id < 0 || id > max_command_id || !handler) return;
  entries.handlers[size_t(id)] = handler;
}

void run_builtin_command(int32_t id) {
  command_result = 0;
  const Table& t = table();
  if (uint32_t(id) > uint32_t(max_command_id)) {
    dispatching_id = id;
    unsupported_command();
    return;
  }
  dispatching_id = id;
  if (command_profiling) {
    profiled_command(id, t.handlers[size_t(id)]);
    return;
  }
  t.handlers[size_t(id)]();
}

std::string builtin_command_name(int32_t id) {
  if (id < 0 || id >= builtin_named_commands) return "";
  return builtin_command_names[id];
}
