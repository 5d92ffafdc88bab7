// Select slices: show exactly one of their children, by index. Screens flip
// between pages of a layout this way (the status screen's pages, the virtual
// keyboard's shift states).
#pragma once
#include <cstdint>

struct Slice;
namespace Reload {
struct Node;
}

struct SelectSliceData {
  int32_t index = 0;       // the child shown
  int32_t override = -1;   // when >= 0, the child shown instead; never stored in files

  friend bool operator==(const SelectSliceData&, const SelectSliceData&) = default;
};

// A Select slice appended to parent (an orphan when null), its record a copy
// of dat.
Slice* NewSelectSlice(Slice* parent, const SelectSliceData& dat);

// The record of a Select slice; null (with the type error reported) for any
// other slice or null.
SelectSliceData* GetSelectSliceData(Slice* slice);

// Each value is stored when >= -1, so override -1 goes back to index; -2
// keeps.
void ChangeSelectSlice(Slice* slice, int32_t index = -2, int32_t override = -2);

// index + 1; past the last child (templates counted) back to 0 with wrap,
// else the last child.
void SelectSliceNext(Slice* slice, bool wrap);

// The per-slice operations. SelectChildRefresh is the ChildRefresh: it makes
// the child visible exactly when it is the one shown and places it in the
// padded area. A childindex below 0 means "find it".
void SelectChildRefresh(Slice* parent, Slice* child, int childindex = -1,
                        bool visibleonly = false);
void DisposeSelectSlice(Slice* slice);
void CloneSelectSlice(Slice* source, Slice* copy);
void SaveSelectSlice(Slice* slice, Reload::Node* node);
void LoadSelectSlice(Slice* slice, Reload::Node* node);
