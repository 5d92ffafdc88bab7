// Scroll slices: a clipping window over content larger than itself. The
// content is scrolled by moving all children at once, and scroll bars in a
// box style's colours show where the window lies when the visible content
// sticks out. Plank menus keep their cursor in view through ScrollToChild.
#pragma once
#include <cstdint>

#include "core/xypair.h"

struct Slice;
namespace Reload {
struct Node;
}

struct ScrollSliceData {
  int32_t style = 0;         // box style whose colours draw the bars
  int32_t check_depth = 0;   // depth of content measured: 0 all, 1 children...; < 0 no bars

  friend bool operator==(const ScrollSliceData&, const ScrollSliceData&) = default;
};

// A Scroll slice appended to parent (an orphan when null), its record a copy
// of dat, with Clip set.
Slice* NewScrollSlice(Slice* parent, const ScrollSliceData& dat);

// The record of a Scroll slice; null (with the type error reported) for any
// other slice or null.
ScrollSliceData* GetScrollSliceData(Slice* slice);

// Each value is stored when >= 0 (negative values keep).
void ChangeScrollSlice(Slice* slice, int32_t style = -1, int32_t check_depth = -1);

// Moves every child by (dx, dy), except along the axes a filling child
// fills. A Grid slice cannot be scrolled (an error popup).
void ScrollAllChildren(Slice* slice, int32_t dx, int32_t dy);

// Scrolls the children so that descendant lies inside slice's screen
// rectangle (inside its padded area with within_padding); the top and left
// edges win when the descendant is larger than the area.
void ScrollToChild(Slice* slice, Slice* descendant, bool within_padding = false);

// Widens [min, max] to cover slice's screen rectangle (depth 0 sets them to
// it) and, down to check_depth levels (0 without limit, negative none), the
// rectangles of its visible descendants. Screen positions are used as they
// are.
void CalcScrollMinMax(Slice* slice, XYPair& min, XYPair& max, int check_depth, int depth);

// The per-slice operations (Draw is null: a Scroll slice draws only its
// children and bars).
void ScrollSliceChildDraw(Slice* slice, int page);
void DisposeScrollSlice(Slice* slice);
void CloneScrollSlice(Slice* source, Slice* copy);
void SaveScrollSlice(Slice* slice, Reload::Node* node);
void LoadScrollSlice(Slice* slice, Reload::Node* node);
