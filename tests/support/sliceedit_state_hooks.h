// Resets of the slice editor's modules' state, for the tests: each puts a
// module back to how a new process starts.
#pragma once

// The real prompts back in sliceedit_prompts.
void reset_sliceedit_prompts();
