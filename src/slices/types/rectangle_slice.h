// Rectangle slices: a filled box with an optional border, in free colours or
// in one of the game's box styles. Menus, text boxes, battle screens and
// scripts build their boxes from these and restyle them through
// ChangeRectangleSlice.
#pragma once
#include <cstdint>

struct Slice;
namespace Reload {
struct Node;
}

// Colours are slice colour codes (0..255 palette entries, -1..-60 UI
// colours), resolved only when drawn.
//
// While style >= 0, fgcol, bgcol and border are those of box style `style`;
// any direct change of a colour or the border sets style to -1.
struct RectangleSliceData {
  int32_t fgcol = 0;          // colour code of the border
  int32_t border = -1;        // box style whose border sprites are used; -1 a line, -2 none
  int32_t translucent = 0;    // fill: 0 opaque, 1 fuzzy, 2 hollow, 3 blended
  int32_t fuzzfactor = 50;    // percentage of modes 1 and 3
  bool fz_stationary = false; // the fuzzy pattern stays put on the screen
  int32_t fz_zoom = 1;        // cell size of the fuzzy pattern
  int32_t bgcol = 0;          // colour code of the fill
  int32_t style = -1;         // box style, -1 none
  bool use_raw_box_border = false;   // raw_box_border replaces border
  int32_t raw_box_border = 0;        // border sprite set used directly

  friend bool operator==(const RectangleSliceData&, const RectangleSliceData&) = default;
};

// Translucency modes.
enum : int32_t { transOpaque = 0, transFuzzy = 1, transHollow = 2, transBlend = 3 };

// A Rectangle slice appended to parent (an orphan when null), its record a
// copy of dat.
Slice* NewRectangleSlice(Slice* parent, const RectangleSliceData& dat);

// The record of a Rectangle slice; null (with the type error reported) for
// any other slice or null.
RectangleSliceData* GetRectangleSliceData(Slice* slice);

// Keep values: style below -1, colours -999, border below -2, translucent
// -1, fuzzfactor 0 or less, raw_box_border below -2. A raw_box_border of -1
// or -2 is taken as that border; a border given beside a raw border >= 0
// wins over it.
void ChangeRectangleSlice(Slice* slice, int32_t style = -2, int32_t bgcol = -999,
                          int32_t fgcol = -999, int32_t border = -3, int32_t translucent = -1,
                          int32_t fuzzfactor = 0, int32_t raw_box_border = -3);

// The style rule: gives the record the colours and border of box style
// style. A style outside the table logs "bad rect style N" and changes
// nothing.
void rectangle_apply_box_style(RectangleSliceData& dat, int32_t style);

// The per-slice operations.
void DrawRectangleSlice(Slice* slice, int page);
void DisposeRectangleSlice(Slice* slice);
void CloneRectangleSlice(Slice* source, Slice* copy);
void SaveRectangleSlice(Slice* slice, Reload::Node* node);
void LoadRectangleSlice(Slice* slice, Reload::Node* node);
