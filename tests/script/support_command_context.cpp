/*
 * Lends a test body to the script interpreter: the body waits in a shared variable, since the
 * handler takes no arguments, while a one-command script runs.
 */
#include "script/support_command_context.h"

#include "fixtures/script_assembler.h"
#include "script/command_table.h"
#include "script/support_scripts.h"

namespace {
std::function<void()> current_body;
void run_body() {
  // The command stays registered after the body is cleared, so a later call does nothing.
  if (current_body) current_body();
}
}  // namespace

void run_in_command(const std::function<void()>& body) {
  using namespace fixtures::qs;
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.root = do_({cmd(test_command_id)});
  set.scripts.push_back(s);
  ScriptEnv env(set);
  register_command(test_command_id, run_body);
  current_body = body;
  env.run(1);
  current_body = nullptr;
}
