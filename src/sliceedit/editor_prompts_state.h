// The real prompts, the ones sliceedit_prompts starts with, shared with the
// module's tests.
#pragma once
#include "sliceedit/editor_prompts.h"

namespace editor_prompts_state {

extern const SliceEditPrompts real_prompts;

}  // namespace editor_prompts_state
