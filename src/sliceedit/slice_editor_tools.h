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

// The two values the mover changes, in place: a slice's own X and Y or its
// Width and Height (so the slice moves while it is dragged, and the size
// fix-up reaches its real fields).
struct XYFields {
  int32_t* x = nullptr;
  int32_t* y = nullptr;
};
XYFields slice_position_fields(Slice* slice);
XYFields slice_size_fields(Slice* slice);

void slice_editor_drag_xy(XYFields pos, const XYFields* alt, Slice* slice, Slice* draw_root,
                          int32_t& ants, const std::string& hint, const std::string& helpkey);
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
bool slice_editor_drag_xy_tick(DragXYState& drag, XYFields pos, const XYFields* alt, Slice* slice,
                               int32_t& ants, const std::string& helpkey);
