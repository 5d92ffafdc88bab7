// Stand-ins for the slice editor, until it exists: there is never a
// clipboard of copied slices to free.
#include "core/needs_sliceedit.h"

void free_slice_clipboard() {}
