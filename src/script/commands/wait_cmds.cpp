// Waiting, suspension and request commands.
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/script_wait.h"

namespace {

void cmd_noop() {}

void cmd_wait() {
  const int32_t ticks = command_arg(0);
  if (ticks >= 1) script_start_waiting(ticks, 0);
}

}  // namespace

void register_wait_commands() {
  register_command(0, "noop", cmd_noop);
  register_command(1, "wait", cmd_wait);
}
