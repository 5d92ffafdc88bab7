// Line slices: record, drawing and the stored key.
#include "slices/types/line_slice.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/debuglog.h"
#include "gfx/primitives.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/types/slice_io.h"

namespace {

// Draws a slice as one straight line between opposite corners and keeps its colour code.
// NewLineSlice allocates the record and fills the operation slots; the operations then reach the
// record through op_data, and DisposeLineSlice frees it. The slot operations do not check the
// slice type, whereas GetLineSliceData does, for callers holding an arbitrary slice.
LineSliceData* op_data(Slice* slice) {
  return slice ? static_cast<LineSliceData*>(slice->SliceData) : nullptr;
}

// The far end of the line; positions and sizes from a game's files may lie
// anywhere in the int32 range, so the sum saturates instead of overflowing.
int32_t far_end(int32_t start, int32_t extent) {
  // Widening start first makes the addition 64-bit; a negative extent gives an end before the
  // start.
  const int64_t end = int64_t{start} + extent;
  return static_cast<int32_t>(std::clamp<int64_t>(end, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

Slice* NewLineSlice(Slice* parent, const LineSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slLine;
  slice->SliceData = new LineSliceData(dat);
  slice->Draw = DrawLineSlice;
  slice->Dispose = DisposeLineSlice;
  slice->Clone = CloneLineSlice;
  slice->Save = SaveLineSlice;
  slice->Load = LoadLineSlice;
  return slice;
}

LineSliceData* GetLineSliceData(Slice* slice) {
  if (!slice) {
    debug("GetLineSliceData null ptr");
    return nullptr;
  }
  // Checked before the cast, since another type's record would be misread as a line's.
  if (slice->SliceType != slLine) {
    report_slice_type_err(slice, slLine);
    return nullptr;
  }
  return op_data(slice);
}

void DrawLineSlice(Slice* slice, int page) {
  LineSliceData* dat = op_data(slice);
  if (!dat) {
    debug("DrawLineSlice null ptr");
    return;
  }
  // The end point is start plus size: x 5 with width 10 passes 15, not 14. The colour code is
  // resolved at each draw.
  drawline(slice->ScreenX, slice->ScreenY, far_end(slice->ScreenX, slice->Width),
           far_end(slice->ScreenY, slice->Height), colorcode_to_index(dat->col), page);
}

void DisposeLineSlice(Slice* slice) {
  if (!slice) return;
  delete static_cast<LineSliceData*>(slice->SliceData);
  // Later calls then find no record instead of a dangling pointer.
  slice->SliceData = nullptr;
}

void CloneLineSlice(Slice* source, Slice* copy) {
  LineSliceData* from = op_data(source);
  LineSliceData* to = op_data(copy);
  if (!from || !to) {
    debug("CloneLineSlice null ptr");
    return;
  }
  // Copies field by field, so a field added to the record must be added here too.
  to->col = from->col;
}

void SaveLineSlice(Slice* slice, Reload::Node* node) {
  LineSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("SaveLineSlice null ptr");
    return;
  }
  SaveProp(node, "col", dat->col);
}

void LoadLineSlice(Slice* slice, Reload::Node* node) {
  LineSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadLineSlice null ptr");
    return;
  }
  // The cast keeps the low 32 bits of the loaded value; it does not saturate.
  dat->col = static_cast<int32_t>(LoadProp(node, "col", 0));
}
