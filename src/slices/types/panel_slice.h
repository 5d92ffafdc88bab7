// Panel slices: the slice's area split along one axis into two panes, a
// primary one of a computed length and the other taking the rest; the
// first two children are placed in them. Any further child is left alone.
#pragma once
#include <cstdint>

#include "core/needs_menus.h"   // RectType

struct Slice;
namespace Reload {
struct Node;
}

struct PanelSliceData {
  int32_t vertical = 0;        // -1: panes stacked top and bottom
  int32_t primary = 0;         // the pane (0 or 1) with the computed length
  int32_t pixels = 0;          // fixed part of the primary length
  double percent = 0.5;        // fraction of the available length added to pixels
  int32_t padding = 0;         // gap between the panes
  int32_t size_by_child = 0;   // -1: the primary pane is at least its child's length

  friend bool operator==(const PanelSliceData&, const PanelSliceData&) = default;
};

// A Panel slice appended to parent (an orphan when null), its record a copy
// of dat.
Slice* NewPanelSlice(Slice* parent, const PanelSliceData& dat);

// The record of a Panel slice; null (with the type error reported) for any
// other slice or null.
PanelSliceData* GetPanelSliceData(Slice* slice);

// Keep values: vertical and size_by_child -2 (other non-zero values are
// stored as -1); primary, pixels and padding below 0 (a primary above 1 is
// stored as 1); percent exactly -1.0.
void ChangePanelSlice(Slice* slice, int32_t vertical = -2, int32_t primary = -1,
                      int32_t pixels = -1, double percent = -1.0, int32_t padding = -1,
                      int32_t size_by_child = -2);

// The screen rectangle of pane 0 or 1, from the panel's current screen
// position; any other pane gives the panel's screen position with size 0x0.
RectType CalcPanelArea(Slice* panel, int pane);

// The per-slice operations. Panels draw nothing themselves.
void DisposePanelSlice(Slice* slice);
void ClonePanelSlice(Slice* source, Slice* copy);
void SavePanelSlice(Slice* slice, Reload::Node* node);
void LoadPanelSlice(Slice* slice, Reload::Node* node);
// A negative childindex makes it count the child's place among its
// siblings (templates only while they are shown).
void PanelChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly);
void PanelChildDraw(Slice* slice, int page);
