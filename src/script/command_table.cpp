#include "script/command_table.h"

#include <array>
#include <string>

#include "script/commands/families.h"
#include "script/script_errors.h"
#include "script/script_names.h"

namespace {

std::array<CommandEntry, max_command_id + 1> entries{};

// Filled once, before the first command runs.
const std::array<CommandEntry, max_command_id + 1>& table() {
  static const bool filled = [] {
    register_all_command_families();
    return true;
  }();
  (void)filled;
  return entries;
}

void unsupported_command(int32_t id) {
  scripterr_filtered("Unsupported script command " + std::to_string(id) + " " + commandname(id) +
                         ". Try downloading the latest version of the QUENDARO.",
                     serrCorrupt);
}

}  // namespace

void register_command(int32_t id, const char* name, CommandHandler handler) {
  if (id < 0 || id > max_command_id) return;
  entries[size_t(id)] = CommandEntry{handler, name};
}

void run_builtin_command(int32_t id) {
  command_result = 0;
  const auto& t = table();
  if (uint32_t(id) > uint32_t(max_command_id) || !t[size_t(id)].handler) {
    unsupported_command(id);
    return;
  }
  t[size_t(id)].handler();
}

std::string builtin_command_name(int32_t id) {
  if (id < 0 || id >= builtin_named_commands) return "";
  const char* name = table()[size_t(id)].name;
  return name ? name : "";
}
