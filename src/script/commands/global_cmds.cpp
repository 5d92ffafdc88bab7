// Global variables by number.
#include <string>

#include "core/needs_script.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/script_errors.h"

namespace {

// Ids run from 0 to the count minus one. Both handlers ask this before the cast to size_t, which
// would turn a negative id into a huge index.
bool valid_global(int32_t id) { return id >= 0 && id < global_variables_count; }

// A bad id is reported and leaves command_result as it was.
void cmd_readglobal() {
  const int32_t id = command_arg(0);
  if (!valid_global(id)) {
    scripterr_filtered(interpreter_context_name() + "Cannot read global " + std::to_string(id) +
                           ". Out of range",
                       serrBadOp);
    return;
  }
  command_result = global_variables[size_t(id)];
}

void cmd_writeglobal() {
  const int32_t id = command_arg(0);
  if (!valid_global(id)) {
    scripterr_filtered(interpreter_context_name() + "Cannot write global " + std::to_string(id) +
                           ". Out of range",
                       serrBadOp);
    return;
  }
  // The value is stored as given, and no result is set.
  global_variables[size_t(id)] = command_arg(1);
}

}  // namespace

void register_global_commands() {
  register_command(114, cmd_readglobal);
  register_command(115, cmd_writeglobal);
}
