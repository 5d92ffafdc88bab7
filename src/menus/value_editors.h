// The integer editor that a selected settings row runs every tick, the
// yes/no and two-option questions, and the saving of engine settings.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_menus.h"
#include "core/numformat.h"

// Forgets every value editor's typing: the edited target and text of the
// percentage editors and a pending minus. Cursor moves call it.
void reset_value_editor_typing();

// The integer editor's clipboard.
extern int64_t value_editor_clipboard;

// The multiple-choice question that the prompts ask (modal).
int multichoice_prompt(const std::string& question, const std::string* choices, int count,
                       int default_choice, int cancel_choice, const std::string& help_key = "");
bool yes_no_prompt(const std::string& question, bool default_yes = false,
                   bool cancel_means_yes = false);
int two_option_prompt(const std::string& question, const std::string& option0,
                      const std::string& option1, int default_choice, int cancel_choice,
                      const std::string& help_key = "");
