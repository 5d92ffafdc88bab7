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

// Opens a file or address with the system's program for it; false (after
// a message) when that failed.
bool open_document(const std::string& path);
// Writes the help text of helpkey into the help folder (made when missing).
void save_help_file(const std::string& helpkey, const std::string& text);
// Asks for a ".txt" file name and writes the text there.
void export_string_to_file(const std::string& text);
// Edits a text full-screen; Cancel ends (asking whether to keep changes
// when ask_to_keep). The text as left, or the initial text.
std::string multiline_text_editor(const std::string& text, const std::string& helpkey = "",
                                  bool ask_to_keep = true);
