// Menus and text boxes start their scripts through the interpreter's trigger.
#include "menus/needs_script.h"

#include "script/fibres.h"

void trigger_script(int32_t id, const std::vector<ScriptArgument>& arguments,
                    const std::string& reason, const std::string& description) {
  trigger_script(id, static_cast<int32_t>(arguments.size()), true, reason, description,
                 mainFibreGroup, 0);
  for (size_t i = 0; i < arguments.size() && i < static_cast<size_t>(max_trigger_args); ++i)
    trigger_script_arg(static_cast<int32_t>(i), arguments[i].value, arguments[i].name.c_str());
}
