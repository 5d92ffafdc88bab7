// What the core and graphics libraries ask of the slice editor (src/sliceedit).
#pragma once

// Deletes the slice tree held as the slice editor's clipboard, if any, so
// that the sprites it holds are released before the sprite cache is emptied.
void free_slice_clipboard();

struct SliceEditState;   // the slice editor's state record
