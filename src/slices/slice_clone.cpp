// Copies of slice trees, instances of template slices, and re-typing a slice
// in place.
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/typedarray.h"
#include "gfx/animation.h"
#include "slices/slice.h"
#include "slices/slice_context.h"

namespace {

// Copies slice trees and swaps a slice's type in place. CloneSliceTree makes a new slice of the
// same type, copies the generic fields, extra data, animations and context, lets the type's own
// Clone operation copy its record, then recurses into the children. clonetemplate builds on it and
// links the result beside the template. ReplaceSliceType copies nothing: it moves the type,
// operations and data record from an orphan into an existing slice.
void copy_generic_fields(const Slice* from, Slice* to) {
  to->X = from->X;
  to->Y = from->Y;
  to->Width = from->Width;
  to->Height = from->Height;
  to->Visible = from->Visible;
  to->Template = from->Template;
  to->Paused = from->Paused;
  to->EditorHideChildren = from->EditorHideChildren;
  to->Clip = from->Clip;
  // The whole state of a timed move, so that a copy made mid-move lands
  // where and when the source does.
  to->Velocity = from->Velocity;
  to->VelTicks = from->VelTicks;
  to->Targ = from->Targ;
  to->TargResidue = from->TargResidue;
  to->TargTicks = from->TargTicks;
  to->AlignHoriz = from->AlignHoriz;
  to->AlignVert = from->AlignVert;
  to->AnchorHoriz = from->AnchorHoriz;
  to->AnchorVert = from->AnchorVert;
  to->PaddingTop = from->PaddingTop;
  to->PaddingLeft = from->PaddingLeft;
  to->PaddingRight = from->PaddingRight;
  to->PaddingBottom = from->PaddingBottom;
  to->CoverChildren = from->CoverChildren;
  to->ClampHoriz = from->ClampHoriz;
  to->ClampVert = from->ClampVert;
  to->ClampToScreen = from->ClampToScreen;
  to->Fill = from->Fill;
  to->FillMode = from->FillMode;
  to->AutoSort = from->AutoSort;
  to->Sort = from->Sort;
}

// An animation set is normally shared through one more counted reference; only a slice_specific
// set is duplicated, and only on request. The running state is never shared.
void copy_animations(Slice* from, Slice* to, bool copy_own_animations) {
  if (from->AnimSet) {
    if (copy_own_animations && from->AnimSet->slice_specific)
      to->AnimSet = from->AnimSet->copy();   // keeps slice_specific
    else
      to->AnimSet = animationset_reference(from->AnimSet);
  }
  if (from->AnimState) {
    to->AnimState = new AnimationState(*from->AnimState);
    // The copied state still names the source slice as its owner, so it has to be pointed at the
    // new one.
    to->AnimState->owner = to;
  }
}

}  // namespace

Slice* CloneSliceTree(Slice* slice, bool recurse, bool keep_special, Slice** tracked,
                      bool copy_own_animations) {
  // Map slices are never cloned. One met further down is left out with its subtree, so a copy can
  // have fewer children than its source.
  if (!slice || slice->SliceType == slMap) return nullptr;

  Slice* copy = nullptr;
  if (keep_special) {
    copy = NewSliceByType(slice->SliceType);
    copy->Protect = slice->Protect;
    copy->Lookup = slice->Lookup;
  } else {
    // Without keep_special the copy becomes ordinary: a Special slice turns into a Container,
    // Protect is not carried over, and built-in codes are dropped. Lookup -5 becomes 0, while 12
    // stays 12.
    const int32_t type = slice->SliceType == slSpecial ? slContainer : slice->SliceType;
    copy = NewSliceByType(type);
    copy->Lookup = slice->Lookup < 0 ? 0 : slice->Lookup;
  }

  copy_generic_fields(slice, copy);
  if (slice->Extra) array_assign(&copy->Extra, &slice->Extra);
  copy_animations(slice, copy, copy_own_animations);
  if (slice->Context) copy->Context = copy_context_vars(slice->Context);
  // Runs after the generic fields are filled in and before the copy has children.
  if (slice->Clone) slice->Clone(slice, copy);

  if (recurse) {
    for (Slice* child = slice->FirstChild; child; child = child->NextSibling) {
      Slice* child_copy =
          CloneSliceTree(child, true, keep_special, tracked, copy_own_animations);
      // Appending in source order keeps the order of the children.
      if (child_copy) SetSliceParent(child_copy, copy);
    }
  }
  // Checked at each level of the recursion, so the tracked slice may lie anywhere in the tree. If
  // it is not in the copied part, the pointer stays as it was.
  if (tracked && *tracked == slice) *tracked = copy;
  return copy;
}

Slice* clonetemplate(Slice* templ) {
  Slice* scratch = nullptr;
  Slice* copy = CloneSliceTree(templ, true, true, &scratch, false);
  if (!copy) {
    debug_at_level(errShowBug, "CLONETEMPLATE: unclonable");
    return nullptr;
  }
  // Only the top slice stops being a template; templates nested inside it stay templates in the
  // copy.
  copy->Template = 0;
  if (templ->Parent) {
    // In front of the whole run of templates, so that instances never end
    // up between templates that belong together.
    Slice* first = templ;
    while (first->PrevSibling && first->PrevSibling->Template) first = first->PrevSibling;
    // With siblings A, T1, T2, where T1 and T2 are templates, cloning T2 gives A, copy, T1, T2.
    // The next clone lands after that copy, so instances keep the order they were made in. A
    // template without a parent yields an orphan.
    InsertSliceBefore(first, copy);
  }
  return copy;
}

void ReplaceSliceType(Slice* slice, Slice** holder_of_new) {
  if (!slice) {
    debug("ReplaceSliceType null ptr");
    return;
  }
  if (!holder_of_new || !*holder_of_new) {
    debug("ReplaceSliceType newsl null ptr");
    return;
  }
  Slice* newsl = *holder_of_new;
  if (newsl->Parent) {
    debug_at_level(errShowBug, "REPLACESLICETYPE: Only works with orphaned slices");
    return;
  }
  // The old record must go while the old Dispose is still in place, because the lines below
  // overwrite both. Position, children, Lookup and the other generic fields of slice stay as they
  // are.
  if (slice->SliceData && slice->Dispose) slice->Dispose(slice);

  slice->SliceType = newsl->SliceType;
  slice->Draw = newsl->Draw;
  slice->Dispose = newsl->Dispose;
  slice->Clone = newsl->Clone;
  slice->Save = newsl->Save;
  slice->Load = newsl->Load;
  slice->ChildRefresh = newsl->ChildRefresh;
  slice->ChildrenRefresh = newsl->ChildrenRefresh;
  slice->ChildDraw = newsl->ChildDraw;
  slice->SliceData = newsl->SliceData;

  // The husk's data now belongs to slice; its type's Dispose must not see
  // the missing record.
  newsl->SliceData = nullptr;
  newsl->Dispose = DefaultSliceDispose;
  // Any children the husk had are deleted with it, and the caller's pointer is cleared.
  DeleteSlice(holder_of_new);
}
