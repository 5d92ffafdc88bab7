// Select slices: record, setters, the child placement that shows one child,
// and the stored keys.
#include "slices/types/select_slice.h"

#include <string>

#include "core/debuglog.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"     // show_templates
#include "slices/slice_layout.h"
#include "slices/types/slice_io.h"

namespace {

// The caller argument only names the procedure in the log. A null result has already been reported
// here, so the setters below just return on it.
SelectSliceData* select_data_for(Slice* slice, const char* caller) {
  if (!slice) {
    debug(std::string(caller) + " null ptr");
    return nullptr;
  }
  if (slice->SliceType != slSelect) {
    report_slice_type_err(slice, slSelect);
    return nullptr;
  }
  auto* dat = static_cast<SelectSliceData*>(slice->SliceData);
  if (!dat) debug(std::string(caller) + " null ptr");
  return dat;
}

// The record behind an operation slot, which only Select slices carry.
SelectSliceData* op_data(Slice* slice) {
  // No type check and no log: the cast holds only because the slice's operation slots and its
  // record are set together in NewSelectSlice.
  return slice ? static_cast<SelectSliceData*>(slice->SliceData) : nullptr;
}

}  // namespace

Slice* NewSelectSlice(Slice* parent, const SelectSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slSelect;
  // The slice owns this copy, and DisposeSelectSlice deletes it.
  slice->SliceData = new SelectSliceData(dat);
  slice->Dispose = DisposeSelectSlice;
  slice->Clone = CloneSelectSlice;
  slice->Save = SaveSelectSlice;
  slice->Load = LoadSelectSlice;
  slice->ChildRefresh = SelectChildRefresh;
  return slice;
}

SelectSliceData* GetSelectSliceData(Slice* slice) {
  return select_data_for(slice, "GetSelectSliceData");
}

void ChangeSelectSlice(Slice* slice, int32_t index, int32_t override) {
  SelectSliceData* dat = select_data_for(slice, "ChangeSelectSlice");
  if (!dat) return;
  // There is no upper bound: an index past the last child is stored as it is, and then no child
  // matches it, so the refresh hides them all, as it does for -1.
  if (index >= -1) dat->index = index;
  if (override >= -1) dat->override = override;
}

void SelectSliceNext(Slice* slice, bool wrap) {
  SelectSliceData* dat = select_data_for(slice, "SelectSliceNext");
  if (!dat) return;
  int32_t next = dat->index + 1;
  // With three children, index 2 gives next 3, which becomes 0 with wrap and 2 without. With no
  // children the result is 0 or -1. The override is left alone, so while one is set the step does
  // not show.
  if (next >= slice->NumChildren) next = wrap ? 0 : slice->NumChildren - 1;
  dat->index = next;
}

void SelectChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly) {
  if (!parent || !child) {
    debug("SelectChildRefresh null ptr");
    return;
  }
  SelectSliceData* dat = op_data(parent);
  if (!dat) return;
  // A skipped template keeps the visibility and position it had.
  if (child->Template && !show_templates) return;
  // Callers that walk the children pass the index; a single refresh does not.
  if (childindex < 0) childindex = SliceIndexAmongSiblings(child, show_templates != 0);
  const int32_t shown = dat->override >= 0 ? dat->override : dat->index;
  // Set before the placement test below, which reads the new value. With visibleonly a hidden
  // child keeps its old position until a later refresh places it.
  child->Visible = childindex == shown ? 1 : 0;
  if (!visibleonly || child->Visible) PositionSliceInRect(child, SlicePaddedRect(parent));
}

void DisposeSelectSlice(Slice* slice) {
  if (!slice) return;
  delete static_cast<SelectSliceData*>(slice->SliceData);
  slice->SliceData = nullptr;
}

void CloneSelectSlice(Slice* source, Slice* copy) {
  SelectSliceData* from = op_data(source);
  SelectSliceData* to = op_data(copy);
  // The copy must already have a record, since this only fills one in.
  if (!from || !to) {
    debug("CloneSelectSlice null ptr");
    return;
  }
  // The override is a passing state of the original, not a setting.
  to->index = from->index;
  to->override = -1;
}

void SaveSelectSlice(Slice* slice, Reload::Node* node) {
  SelectSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("SaveSelectSlice null ptr");
    return;
  }
  // Written even when 0.
  SaveProp(node, "index", dat->index);
}

void LoadSelectSlice(Slice* slice, Reload::Node* node) {
  SelectSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadSelectSlice null ptr");
    return;
  }
  // A missing key selects child 0.
  dat->index = static_cast<int32_t>(LoadProp(node, "index", 0));
  dat->override = -1;
}
