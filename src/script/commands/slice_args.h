// What the slice command families share: slice arguments checked as
// handles, the script layer that new slices go under, and slice results.
#pragma once
#include <cstdint>

struct Slice;

// The slice of argument i (a handle), null after the handle report.
Slice* slice_arg(int32_t i, int level = 5);
// The slice of argument i when it is of type, null after a report.
Slice* typed_slice_arg(int32_t i, int32_t type);
// The slice that every slice a script creates goes under; null while the
// game's slice tree is not built.
Slice* script_layer_slice();
// The root of the game's slice tree (the global root when that differs).
Slice* script_root_slice();
// The slice's handle (a new one when it has none) becomes the result; 0 for
// null.
void return_slice(Slice* slice);
// A colour code -60..255 ("color index (0-255) or UI color constant", level 5).
bool valid_colour_code(int32_t value);
// The body that freeslice and freesprite share; only_sprites refuses other
// types with "isn't a sprite".
void free_slice_of_handle(int32_t handle, bool only_sprites);
