#include "script/commands/families.h"

void register_all_command_families() {
  register_wait_commands();
  register_global_commands();
  register_string_commands();
}
