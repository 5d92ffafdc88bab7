// The popup of the Pick tool: every slice under a click, one row each.
#pragma once
#include "core/xypair.h"

struct Slice;
struct SliceEditState;

void slice_picker_open(SliceEditState& state, Slice* root, XYPair point);
void slice_picker_close(SliceEditState& state);
// Rebuilds the rows from the slices under the anchor, keeping the cursor on
// its slice; an empty popup closes.
void slice_picker_rebuild(SliceEditState& state, Slice* root);
// One tick: the slice of the cursor row (null when it closed or has none).
Slice* slice_picker_tick(SliceEditState& state);
// Drawn at its anchor, which is kept relative to the edited tree's root
// (root), so it stays on its slices when the view pans.
void slice_picker_draw(SliceEditState& state, Slice* root, int page);
