/*
 * Binds the slice editor's table of prompt functions to the real prompts. Thin wrappers fill in
 * the extra arguments that the table's signatures lack, while functions that already match go in
 * directly. Callers go through sliceedit_prompts, so replacing one of its pointers redirects that
 * prompt for them all.
 */
#include "sliceedit/editor_prompts.h"

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_menus.h"
#include "debug/modal_prompts.h"
#include "menus/value_editors.h"
#include "sliceedit/editor_prompts_state.h"
#include "storage/fileprompt.h"

namespace {

// A function pointer carries no default arguments, so the fixed ones must be supplied in a wrapper
// such as this.
int real_notification(const std::string& message) { return notification(message, false); }
int real_multichoice(const std::string& question, const std::vector<std::string>& choices,
                     int default_choice, int escval, const std::string& helpkey) {
  return multichoice_prompt(question, choices, default_choice, escval, helpkey, "", XYPair{}, false);
}
int real_two_option(const std::string& question, const std::string& option0,
                    const std::string& option1, int default_choice, int cancel_choice) {
  return two_option_prompt(question, option0, option1, default_choice, cancel_choice);
}
std::string real_inputfilename(const std::string& query, const std::string& ext,
                               std::string& directory, const std::string& helpkey,
                               const std::string& default_name) {
  // The editor asks about overwriting itself, naming the file it compares.
  return inputfilename(query, ext, directory, helpkey, default_name, true, false);
}

bool real_string_prompt(std::string& text, const std::string& prompt, int max_length) {
  return prompt_for_string(text, prompt, max_length);
}
std::string real_browse(int mode, std::string& default_path, const std::string& fmask,
                        const std::string& helpkey) {
  return browse(mode, default_path, fmask, helpkey, false, true);
}

std::string real_multiline(const std::string& text, const std::string& helpkey) {
  return multiline_text_editor(text, helpkey);
}

}  // namespace

namespace editor_prompts_state {

// The entries are matched to the fields of SliceEditPrompts by position. Some fields share a
// signature, such as help and warn, so swapping those two would still compile and open the wrong
// prompt.
const SliceEditPrompts real_prompts{real_notification, yes_no_prompt,      real_two_option,
                                    real_multichoice,  real_inputfilename, show_overlay_message,
                                    show_help_viewer,  warn_and_wait,      real_string_prompt,
                                    real_browse,       real_multiline};

}  // namespace editor_prompts_state

// This is a separate, changeable copy: replacing an entry here leaves real_prompts intact, and
// assigning real_prompts again restores the defaults. It must stay below real_prompts, which it is
// copied from.
SliceEditPrompts sliceedit_prompts = editor_prompts_state::real_prompts;
