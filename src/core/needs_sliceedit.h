// What the core, graphics and slice libraries ask of the slice editor
// (src/sliceedit).
#pragma once
#include <string>

struct Slice;
struct SliceEditState;   // the slice editor's state record

// Deletes the slice tree held as the slice editor's clipboard, if any, so
// that the sprites it holds are released before the sprite cache is emptied.
void free_slice_clipboard();

// Opens the in-game slice editor on the tree of root and returns when the
// user leaves it. kind is the slice collection kind (-1 for none), file the
// slice file the tree came from (may be empty); in_place edits root itself
// rather than the top of its tree; select is a slice to put the cursor on.
void edit_slice_tree(Slice*& root, int kind, const std::string& file, bool in_place, bool privileged,
                     Slice* select);
