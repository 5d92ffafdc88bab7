// Layout slices: the children flow into rows like words in a paragraph, in
// any of the four directions, with gaps, justification and alignment. The
// whole arrangement is computed at once (LayoutChildrenRefresh) before the
// children are visited, so the per-child refresh does nothing.
#pragma once
#include <cstdint>
#include <vector>

struct Slice;
namespace Reload {
struct Node;
}

// Directions: 0 up, 1 right, 2 down, 3 left.
enum : int32_t { layoutUp = 0, layoutRight = 1, layoutDown = 2, layoutLeft = 3 };

struct LayoutSliceData {
  int32_t dir0 = layoutRight;   // the way children flow within a row
  int32_t dir1 = layoutDown;    // the way rows follow each other (the other axis)
  int32_t padding0 = 0;         // gap between neighbours in a row
  int32_t padding1 = 0;         // gap between rows
  int32_t skip_hidden = 0;      // -1: invisible children take no place
  int32_t min_breadth = 0;      // minimum cross-axis size of a row
  int32_t justified = 0;        // -1: spread each row over its length
  int32_t last_row_justified = 0;   // -1: the last row too, fully
  uint8_t cell_align = 0;       // a child across its row: 0 start, 1 centre, 2 end
  uint8_t row_align = 0;        // an unjustified row: 0 left/top, 1 centre, 2 right/bottom
  double last_gap = 0.0;        // working value: the spacing of the previous justified row

  friend bool operator==(const LayoutSliceData&, const LayoutSliceData&) = default;
};

// A Layout slice appended to parent (an orphan when null), its record a copy
// of dat.
Slice* NewLayoutSlice(Slice* parent, const LayoutSliceData& dat);

// The record of a Layout slice; null (with the type error reported) for any
// other slice or null.
LayoutSliceData* GetLayoutSliceData(Slice* slice);

// Lays out one row starting at the first eligible child from `first`:
// positions receives each row child's offset along the primary axis (the
// layout's padding included), breadth the row's cross-axis size. vertical:
// the primary axis is y; sign: +1 or -1, the primary direction. Returns the
// first eligible child of the next row, or null after the last row.
Slice* SpaceRow(LayoutSliceData& dat, Slice* layout, Slice* first, bool vertical, int sign,
                std::vector<int32_t>& positions, int32_t& breadth);

// The per-slice operations. Layouts draw nothing themselves (no Draw).
void DisposeLayoutSlice(Slice* slice);
void CloneLayoutSlice(Slice* source, Slice* copy);
void SaveLayoutSlice(Slice* slice, Reload::Node* node);
void LoadLayoutSlice(Slice* slice, Reload::Node* node);
// The empty ChildRefresh: LayoutChildrenRefresh has placed every child.
void LayoutChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly);
void LayoutChildrenRefresh(Slice* parent);
