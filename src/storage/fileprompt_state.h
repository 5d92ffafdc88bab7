// The keys, editors and prompts the file-name prompt runs on, and the
// program's own ones they start with, shared with the module's tests.
#pragma once
#include "storage/fileprompt.h"

namespace fileprompt_state {

extern const FilePromptIO default_io;
extern FilePromptIO io;

}  // namespace fileprompt_state
