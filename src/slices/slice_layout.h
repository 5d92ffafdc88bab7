// Screen positions and automatic sizes of slices.
//
// X and Y are relative to the parent's padded area, shifted by alignment and
// anchoring; ScreenX and ScreenY are a cache that only these routines write.
// Nothing keeps the cache up to date between refreshes: drawing refreshes the
// whole tree first, and code that reads one slice's screen position refreshes
// that slice's chain of ancestors first (RefreshSliceScreenPos).
#pragma once
#include <cstdint>

#include "core/needs_menus.h"   // RectType

struct Slice;

// ---- The global root -------------------------------------------------------

// The screen's top slice: it stands in as the parent of every slice that has
// none, and UpdateSliceTreeRootSize keeps it the size of the current video
// page. The screen set-up that makes the root sets this (tests too); while it
// is null a parentless slice is placed in an empty rectangle at the origin.
extern Slice* slice_tree_root;

// ---- Refreshing -------------------------------------------------------------

// Makes the slice's screen position correct by refreshing its ancestors
// first, top down. With autosort, auto-sorting parents re-sort on the way.
void RefreshSliceScreenPos(Slice* slice, bool autosort = true);
// The same operation, by the name the recursion goes by.
void RefreshSliceScreenPosChain(Slice* slice, bool autosort = true);
void RefreshSliceScreenPosUnsorted(Slice* slice);
// Positions every descendant (skipping hidden templates); with visible_only,
// invisible children and their subtrees are left as they are.
void RefreshDescendantsScreenPos(Slice* slice, bool autosort = true, bool visible_only = false);
// The slice itself, then its whole subtree. Null does nothing.
void RefreshSliceTreeScreenPos(Slice* slice, bool autosort = true, bool visible_only = false);

// The default ChildRefresh: places child in parent's padded area. The index
// is not used (-1 when the caller does not know it).
void DefaultChildRefresh(Slice* parent, Slice* child, int childindex = -1,
                         bool visibleonly = false);

// ---- Placement ----------------------------------------------------------------

// Alignment, anchoring, clamping and fill of a slice in a support rectangle.
// Grid, Panel and Select slices call it with their cell rectangles.
void PositionSliceInRect(Slice* slice, const RectType& support);
// The clamping step of PositionSliceInRect on its own.
void ClampSliceToRect(Slice* slice, const RectType& support);
// The padded area of a slice on screen (from its current screen position).
RectType SlicePaddedRect(Slice* slice);
// Resizes a covering slice around its visible children.
void ApplyCoverChildren(Slice* slice);

// Each argument other than 127 is stored.
void RealignSlice(Slice* slice, int align_h = 127, int align_v = 127, int anchor_h = 127,
                  int anchor_v = 127);
// Align and anchor 1 on both axes.
void CenterSlice(Slice* slice);

// The offset of an alignment code within a support length: 0, len/2, len.
int32_t SliceXAlign(Slice* slice, int32_t support_width);
int32_t SliceYAlign(Slice* slice, int32_t support_height);
// The offset of the slice's own anchor point from its left / top edge.
int32_t SliceXAnchor(Slice* slice);
int32_t SliceYAnchor(Slice* slice);
// The offset of edge 0 (left/top), 1 (middle) or 2 (right/bottom).
int32_t SliceEdgeX(Slice* slice, int edge);
int32_t SliceEdgeY(Slice* slice, int edge);

// -1 when Width and Height may be set directly, else 0.
int SliceResizable(Slice* slice);
// The CoverChildren bits this slice may carry.
int SliceLegalCoverModes(Slice* slice);

// Moves slice by its X/Y so that it lies within outer on screen; a filling
// slice is refused.
void SliceClamp(Slice* slice, Slice* outer);

// ---- Sizes from the page -----------------------------------------------------------

// Gives slice the size of video page `page`; -1 when the size changed.
int UpdateSliceSizeFromPage(Slice* slice, int page);
// Keeps the global root the size of the current video page (vpage): -1 when
// the size changed now or a change was not reported yet; with clear, that
// report is taken.
int UpdateSliceTreeRootSize(bool clear);

// The checks of the script commands that set width, height or fill, on an
// already resolved slice: the slice, or null (with the script-visible
// message) when the coming size change is not allowed. width_stays /
// height_stays tell which dimension the command leaves alone.
Slice* resizable_slice_or_refusal(Slice* slice, bool width_stays, bool height_stays);
// The same for the slice of a script handle (a bad handle is the script's
// handle error at level 5).
Slice* get_resizable_slice(int32_t handle, bool width_stays, bool height_stays);
