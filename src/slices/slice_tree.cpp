// Creation and deletion of slices, and the default per-slice operations.
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/typedarray.h"
#include "gfx/animation.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_handles.h"
#include "slices/slice_layout.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/grid_slice.h"
#include "slices/types/layout_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/map_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"

// Creates slices with their default operations and deletes them together with their subtrees.
// Creation is layered: a bare container is made, attached to a parent if there is one, and then
// specialised by type and given its lookup code. Deletion is recursive and its order matters: the
// handle and type data go first, then the link to the parent, then the children, and last the
// attachments and the slice itself. The empty operations let a plain container be disposed,
// cloned, saved or loaded although it has no type data.
void DefaultSliceDispose(Slice*) {}
void DefaultSliceClone(Slice*, Slice*) {}
void DefaultSliceSave(Slice*, Reload::Node*) {}
void DefaultSliceLoad(Slice*, Reload::Node*) {}

Slice* NewOrphanSlice() {
  Slice* slice = new Slice{};
  slice->Visible = 1;
  slice->ClampHoriz = clampNone;
  slice->ClampVert = clampNone;
  // A container has nothing of its own to draw, so code calling Draw has to test it for null
  // first.
  slice->Draw = nullptr;
  slice->Dispose = DefaultSliceDispose;
  slice->Clone = DefaultSliceClone;
  slice->Save = DefaultSliceSave;
  slice->Load = DefaultSliceLoad;
  slice->ChildRefresh = DefaultChildRefresh;
  slice->ChildrenRefresh = nullptr;
  slice->ChildDraw = DefaultChildDraw;
  slice->SliceType = slContainer;
  return slice;
}

Slice* NewSlice(Slice* parent) {
  Slice* slice = NewOrphanSlice();
  // Without a parent the slice belongs to no tree, and the caller has to attach or delete it.
  if (parent) SetSliceParent(slice, parent);
  return slice;
}

Slice* NewSliceByType(int32_t type, Slice* parent, int32_t lookup) {
  Slice* slice = nullptr;
  switch (type) {
    case slSpecial:
      // A Special made here keeps the container operations and has no class object attached,
      // unlike one from NewClassSlice.
      slice = NewSlice(parent);
      slice->SliceType = slSpecial;
      slice->Protect = 1;
      break;
    case slContainer:
      slice = NewSlice(parent);
      break;
    case slRectangle:
      slice = NewRectangleSlice(parent, RectangleSliceData{});
      break;
    case slSprite:
      slice = NewSpriteSlice(parent, SpriteSliceData{});
      break;
    case slText:
      slice = NewTextSlice(parent, TextSliceData{});
      break;
    case slMap:
      slice = NewMapSlice(parent, MapSliceData{});
      break;
    case slGrid:
      slice = NewGridSlice(parent, GridSliceData{});
      break;
    case slEllipse:
      // The record is a temporary; NewEllipseSlice copies its colours into a record that the slice
      // owns.
      slice = NewEllipseSlice(parent, EllipseSliceData{});
      break;
    case slScroll:
      slice = NewScrollSlice(parent, ScrollSliceData{});
      break;
    case slSelect:
      slice = NewSelectSlice(parent, SelectSliceData{});
      break;
    case slPanel:
      slice = NewPanelSlice(parent, PanelSliceData{});
      break;
    case slLayout:
      slice = NewLayoutSlice(parent, LayoutSliceData{});
      break;
    case slLine:
      slice = NewLineSlice(parent, LineSliceData{});
      break;
    default:
      // An unknown code is reported but still yields a container, so callers get a slice and the
      // Lookup assignment below has one to write to.
      showbug("NewSliceByType: type " + std::to_string(type) + " is invalid");
      slice = NewSlice(parent);
      break;
  }
  slice->Lookup = lookup;
  return slice;
}

namespace {

void release_attachments(Slice* slice) {
  delete slice->Context;   // through its virtual destructor
  slice->Context = nullptr;
  array_free(&slice->Extra);
  array_free(&slice->DynamicProps);
  delete slice->AnimState;   // drops its reference on the playing animation
  slice->AnimState = nullptr;
  animationset_unref(slice->AnimSet);
}

}  // namespace

// Takes the address of the caller's pointer in order to null it; any other copy of that pointer is
// left dangling.
void DeleteSlice(Slice** holder, int debug_indent) {
  if (!holder || !*holder) return;
  Slice* slice = *holder;

  const bool logging = debug_indent == -1 || debug_indent >= 1;
  int child_indent = debug_indent;
  if (logging) {
    // Starting from -1, the slice is logged with no indent, its children receive 2 and get one
    // space, and grandchildren receive 3 and get two. With 0 the whole subtree stays silent.
    debug(std::string(debug_indent > 0 ? debug_indent - 1 : 0, ' ') + DescribeSlice(slice));
    child_indent = debug_indent == -1 ? 2 : debug_indent + 1;
  }

  if (slice_table_entry_valid(slice)) free_plotslice_handle(slice);
  // Runs while parent and children are still linked, so a type's cleanup can still reach them.
  if (slice->Dispose) slice->Dispose(slice);
  // Unlinking is what ends the child loops: each deleted child leaves its parent's list, so
  // FirstChild moves on to the next.
  OrphanSlice(slice);
  while (slice->FirstChild) {
    // A local pointer is passed because DeleteSlice nulls its holder. Passing the address of
    // FirstChild would null the list head after the unlinking and lose the remaining siblings.
    Slice* child = slice->FirstChild;
    DeleteSlice(&child, child_indent);
  }
  release_attachments(slice);
  delete slice;
  *holder = nullptr;
}

void DeleteSliceChildren(Slice* slice) {
  if (!slice) {
    debug("DeleteSliceChildren null ptr");
    return;
  }
  // FirstChild is read afresh each round, since following NextSibling would read from a deleted
  // child.
  while (slice->FirstChild) {
    Slice* child = slice->FirstChild;
    DeleteSlice(&child);
  }
}
