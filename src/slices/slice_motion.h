// Slices that move by themselves, and the ordering of children.
//
// A slice moves either at a constant velocity for a number of ticks per axis
// (or without end), or by a timed move that lands exactly on its target on
// its last tick. The main loop advances the whole tree once per tick. Child
// order is draw order, so sorting by Y puts lower slices in front.
#pragma once
#include <cstdint>

struct Slice;

// AutoSort codes of a parent: how its children are re-sorted before each
// layout refresh.
enum : uint8_t {
  sliceAutoSortNone = 0,
  sliceAutoSortCustom = 1,       // by Sort
  sliceAutoSortY = 2,            // by Y
  sliceAutoSortTopEdge = 3,
  sliceAutoSortCenterY = 4,
  sliceAutoSortBottomEdge = 5,
  sliceAutoSortSortThenY = 6,    // by Sort, then Y
};

// One tick of motion (and animation) for the slice and its subtree. A paused
// slice, or a template while templates are hidden, freezes its whole subtree.
void AdvanceSlice(Slice* slice);
// Starts a timed move to (x, y) arriving after `ticks` ticks and stops any
// velocity. ticks <= 0 leaves the slice where it is.
void SetSliceTarg(Slice* slice, int32_t x, int32_t y, int32_t ticks);
// -1 while a velocity component is non-zero or a timed move is under way,
// else 0 (0 for null).
int SliceIsMoving(Slice* slice);

// Sorts the children by the slice's AutoSort code; 0 and unknown codes do
// nothing.
void AutoSortChildren(Slice* slice);
// By Sort; with reset_keys every child's Sort becomes 0 afterwards.
void KeySortChildSlices(Slice* parent, bool reset_keys = false);
// By Y (the relative position), or by Sort and then Y.
void YSortChildSlices(Slice* parent, bool by_sort_first = false);
// By the Y of each child's top (0), middle (1) or bottom (2) edge.
void EdgeYSortChildSlices(Slice* parent, int edge);
