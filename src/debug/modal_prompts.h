// The modal prompts beyond those the lower libraries ask for
// (core/needs_debug.h declares notification, pop_warning,
// multichoice_prompt and prompt_for_string).
#pragma once
#include <string>
#include <vector>

// multichoice_prompt at the mouse when a button is held or was clicked this
// tick (mouse-driven), else placed automatically.
int multichoice_prompt_at_mouse(const std::string& question,
                                const std::vector<std::string>& choices, int default_choice = 0,
                                int escval = -1, const std::string& helpkey = "",
                                const std::string& extra_message = "");
