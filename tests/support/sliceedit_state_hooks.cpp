/*
 * Assigns real_prompts over whatever prompts a test had put in place.
 */
#include "support/sliceedit_state_hooks.h"

#include "sliceedit/editor_prompts.h"
#include "sliceedit/editor_prompts_state.h"

void reset_sliceedit_prompts() { sliceedit_prompts = editor_prompts_state::real_prompts; }
