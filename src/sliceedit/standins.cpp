// Stand-ins for the slice editor, until it exists: there is never a
// clipboard of copied slices to free, and a tree is left as it is.
#include "core/needs_sliceedit.h"
#include "core/standin.h"

void free_slice_clipboard() {}

void edit_slice_tree(Slice*&, int, const std::string&, bool, bool, Slice*) { NOT_YET("edit_slice_tree"); }
