// What the menus and text boxes ask of the script interpreter (src/script).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The display name of script id (its name, or "script N" style fallback).
std::string scriptname(int32_t id);

// One named argument of a triggered script.
struct ScriptArgument {
  std::string name;
  int32_t value = 0;
};
// Queues script id to run with the arguments, recording why it was started
// (reason, for example "menuitem") and a description for the debugger.
void trigger_script(int32_t id, const std::vector<ScriptArgument>& arguments,
                    const std::string& reason, const std::string& description);
