// How the menus and text boxes start scripts: the interpreter's own trigger,
// with the arguments given by name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/script_names.h"

// One named argument of a triggered script.
struct ScriptArgument {
  std::string name;
  int32_t value = 0;
};
// Queues script id on the main fibre group with the arguments, recording why
// it was started (reason, for example "menuitem") and a description for the
// debugger.
void trigger_script(int32_t id, const std::vector<ScriptArgument>& arguments,
                    const std::string& reason, const std::string& description);
