// Line slices: a line from the slice's top-left corner to its bottom-right
// corner (toward the upper left for negative sizes).
#pragma once
#include <cstdint>

struct Slice;
namespace Reload {
struct Node;
}

struct LineSliceData {
  int32_t col = 0;   // colour code
};

// A Line slice appended to parent (an orphan when null), its record a copy
// of dat.
Slice* NewLineSlice(Slice* parent, const LineSliceData& dat);

// The record of a Line slice; null (with the type error reported) for any
// other slice or null.
LineSliceData* GetLineSliceData(Slice* slice);

// The per-slice operations.
void DrawLineSlice(Slice* slice, int page);
void DisposeLineSlice(Slice* slice);
void CloneLineSlice(Slice* source, Slice* copy);
void SaveLineSlice(Slice* slice, Reload::Node* node);
void LoadLineSlice(Slice* slice, Reload::Node* node);
