// Grid slices: the slice's area cut into rows x columns of equal cells, one
// child per cell in reading order, optionally with the grid lines drawn.
// Menus and scripts use them for tables of equal items.
#pragma once
#include <cstdint>

struct Slice;
namespace Reload {
struct Node;
}

// rows and cols below 1 are taken as 1 wherever they are used.
struct GridSliceData {
  int32_t show = 0;   // -1: draw the grid lines
  int32_t rows = 1;
  int32_t cols = 1;

  friend bool operator==(const GridSliceData&, const GridSliceData&) = default;
};

// A Grid slice appended to parent (an orphan when null), its record a copy
// of dat.
Slice* NewGridSlice(Slice* parent, const GridSliceData& dat);

// The record of a Grid slice; null (with the type error reported) for any
// other slice or null.
GridSliceData* GetGridSliceData(Slice* slice);

// rows and cols are stored when > 0; show unless -2 (any other non-zero
// value is stored as -1).
void ChangeGridSlice(Slice* slice, int32_t rows = 0, int32_t cols = 0, int32_t show = -2);

// The per-slice operations.
void DrawGridSlice(Slice* slice, int page);
void DisposeGridSlice(Slice* slice);
void CloneGridSlice(Slice* source, Slice* copy);
void SaveGridSlice(Slice* slice, Reload::Node* node);
void LoadGridSlice(Slice* slice, Reload::Node* node);
// A negative childindex makes it count the child's place among its
// siblings (templates only while they are shown).
void GridChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly);
void GridChildDraw(Slice* slice, int page);
