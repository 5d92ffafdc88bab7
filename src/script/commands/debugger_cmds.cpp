// The commands that open the script debugger and the debug menu from inside a script.
#include "backends/interrupt.h"
#include "backends/pacing.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_debug.h"
#include "script/script_profiling.h"

namespace {

void cmd_script_debugger() {
  untimed([] {
    if (script_debugger_flags <= 1) script_debugger_flags = 2;
    script_debugger(false);
    // The time spent in the debugger is no stuck script.
    interrupt_check_state.next_check = pacing_now() + 1.1;
  });
}

// The debug menu opens whatever the preference for the debug keys says.
void cmd_debug_menu() {
  untimed([] {
    debug_menu();
    interrupt_check_state.next_check = pacing_now() + 1.1;
  });
}

}  // namespace

void register_debugger_commands() {
  register_command(714, cmd_script_debugger);
  register_command(618, cmd_debug_menu);
}
