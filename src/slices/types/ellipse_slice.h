// Ellipse slices: an ellipse filling the slice's rectangle, with an edge
// colour and an optional fill. The ellipse is rasterised once into a cached
// image per size and colour pair and blitted from it on every draw.
#pragma once
#include <cstdint>

struct Slice;
struct Frame;
namespace Reload {
struct Node;
}

struct EllipseSliceData {
  int32_t bordercol = 0;   // colour code of the edge
  int32_t fillcol = 0;     // colour code of the fill; 0 = hollow
  // What the cached image was made with. Colour codes, not resolved
  // colours, are compared, so a flashing UI colour keeps the colour it had
  // when the image was made.
  int32_t last_draw_width = 0;
  int32_t last_draw_height = 0;
  int32_t last_draw_bordercol = 0;
  int32_t last_draw_fillcol = 0;
  Frame* frame = nullptr;  // the cached image, owned; null until first drawn
};

// An Ellipse slice appended to parent (an orphan when null), its settings
// copied from dat (never its cache).
Slice* NewEllipseSlice(Slice* parent, const EllipseSliceData& dat);

// The record of an Ellipse slice; null (with the type error reported) for
// any other slice or null.
EllipseSliceData* GetEllipseSliceData(Slice* slice);

// Each colour is stored unless it is -999.
void ChangeEllipseSlice(Slice* slice, int32_t bordercol = -999, int32_t fillcol = -999);

// The per-slice operations.
void DrawEllipseSlice(Slice* slice, int page);
void DisposeEllipseSlice(Slice* slice);
void CloneEllipseSlice(Slice* source, Slice* copy);
void SaveEllipseSlice(Slice* slice, Reload::Node* node);
void LoadEllipseSlice(Slice* slice, Reload::Node* node);
