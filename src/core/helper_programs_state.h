// The helper programs' state: the question asked before a download and its
// default, shared with the module's tests.
#pragma once
#include <string>

#include "core/helper_programs.h"

namespace helper_programs_state {

// Asks "Yes"/"No" with multichoice_prompt.
bool ask_with_prompt(const std::string& question);
extern DownloadQuestionFn download_question;

}  // namespace helper_programs_state
