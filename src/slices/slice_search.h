// Finding slices in a tree: by lookup code, under a screen point, by overlap
// with another slice, and Text slices by their text; and the rectangle tests
// these searches share. All searches walk the tree depth-first in tree order
// and allocate nothing (LookupSliceSafe creates the slice it did not find).
#pragma once
#include <cstdint>
#include <string>

#include "core/xypair.h"

struct Slice;

// The first slice in root's subtree, root included, in pre-order, whose
// Lookup is `lookup` and, unless type is -1, whose SliceType is `type`.
// With start_after the walk continues after that slice, so repeated calls
// enumerate the matches. Lookup 0 never matches.
Slice* LookupSlice(int32_t lookup, Slice* root, int32_t type = -1, Slice* start_after = nullptr);
// LookupSlice that reports a miss at error_level, as "Couldn't find " +
// description + " with lookup '<code name>'"; with F6 held the slice editor
// then opens on root. Null on a miss.
Slice* LookupSliceOrError(int32_t lookup, Slice* root, int32_t type, const std::string& description,
                          int error_level);
// LookupSlice for built-in collections: a miss is logged and a new slice of
// the type (a Container for -1) carrying the code is appended to root.
Slice* LookupSliceSafe(int32_t lookup, Slice* root, int32_t type = -1);

// The count-th (from 0) descendant of parent under the screen point, in
// pre-order. `count` is the caller's and is decremented for every match
// passed. Special slices are found only among parent's own children and only
// with include_special. A clipping child that misses the point hides its
// subtree. Each visited child is refreshed through parent's ChildRefresh.
Slice* FindSliceAtPoint(Slice* parent, XYPair point, int& count, bool descend, bool visible_only,
                        bool include_special = false);
// The same with "collides with slice's screen rectangle" as the test; slice
// itself is never a match and its position is not refreshed.
Slice* FindSliceCollision(Slice* parent, Slice* slice, int& count, bool descend, bool visible_only,
                          bool include_special = false);

// The screen-rectangle tests; screen positions are used as they are.
// Strict overlap: rectangles that only touch do not collide.
int SliceCollide(Slice* a, Slice* b);
// ScreenX <= x < ScreenX + Width, and the same vertically.
int SliceCollidePoint(Slice* slice, int32_t x, int32_t y);
// -1 when inner lies entirely within outer (both refreshed first).
int SliceContains(Slice* outer, Slice* inner);

// The first Text slice in the subtree, slice included, whose text contains
// `text` ignoring case; null for an empty text.
Slice* FindTextSliceByText(Slice* slice, const std::string& text);
// How FindTextSliceByText reads a Text slice's text: set by the Text slice
// type. Null (the default), or a null result, means the slice has no text.
using TextSliceTextReader = const std::string* (*)(Slice* text_slice);
void set_text_slice_text_reader(TextSliceTextReader reader);
