// Stand-ins for the slice editor, until it exists: there is never a
// clipboard of copied slices to free.
#include "core/needs_sliceedit.h"

void free_slice_clipboard() {}

#include "core/standin.h"

// Without the editor the tree is left as it is.
void edit_slice_tree(Slice*&, int, const std::string&, bool, bool, Slice*) { NOT_YET("edit_slice_tree"); }
