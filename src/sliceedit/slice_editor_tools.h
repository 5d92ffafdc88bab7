// Small tools shared by the slice editor and its detail editor: the
// interactive mover of an XY pair, the animation preview, the fix-up that
// keeps a slice consistent after an edit, the colour-depth switch and the
// names of the UI colours.
#pragma once
#include <cstdint>
#include <string>

#include "core/xypair.h"

struct Slice;
struct SliceEditState;

// Which field of a slice was just edited.
enum SliceEditField : int32_t {
  editedOther = 0,
  editedWidth,
  editedHeight,
  editedCover,
  editedType,
};

void slice_editor_drag_xy(XYPair& pos, XYPair* alt, Slice* slice, Slice* draw_root, int32_t& ants,
                          const std::string& hint, const std::string& helpkey);
void preview_slice_animations(SliceEditState& state, Slice* slice);
void slice_edit_fixup(Slice* slice, SliceEditField field);
bool toggle_32bit_color();
std::string ui_color_caption(int n);
// The size of the page the editors draw on: the work page's, or the
// resolution while there is none.
XYPair editor_page_size();

// The mover's per-tick state and step, for tests: the target pair, with
// the drag's remembered values.
struct DragXYState {
  int32_t alt_mode = 0;
  int32_t dragging = 0;
  XYPair remembered;
};
// One tick of the mover after the input update; false when it is left.
bool slice_editor_drag_xy_tick(DragXYState& drag, XYPair& pos, XYPair* alt, Slice* slice,
                               int32_t& ants, const std::string& helpkey);
