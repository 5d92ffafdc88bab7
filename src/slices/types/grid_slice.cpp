// Grid slices: record, setter, cell placement, the grid lines, clipped
// drawing of the children cell by cell, and the stored keys.
#include "slices/types/grid_slice.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"   // uilook
#include "gfx/clip.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/arranged_children.h"
#include "slices/types/slice_io.h"

namespace {

// The grid lines are drawn in UI colour 13, "Text".
constexpr int kGridLineUiColour = 13;

GridSliceData* grid_data_for(Slice* slice, const char* caller) {
  if (!slice) {
    debug(std::string(caller) + " null ptr");
    return nullptr;
  }
  if (slice->SliceType != slGrid) {
    report_slice_type_err(slice, slGrid);
    return nullptr;
  }
  auto* dat = static_cast<GridSliceData*>(slice->SliceData);
  if (!dat) debug(std::string(caller) + " null ptr");
  return dat;
}

// The record of a slice handed to an operation slot; the slot only ever
// holds these operations for Grid slices.
GridSliceData* op_data(Slice* slice) {
  return slice ? static_cast<GridSliceData*>(slice->SliceData) : nullptr;
}

int32_t used_count(int32_t n) { return std::max(n, 1); }

// The area a child of index `index` (reading order) is placed in and
// clipped to: its cell, less the grid's padding on every side.
RectType cell_area(const Slice* grid, const GridSliceData& dat, int index) {
  const int32_t cols = used_count(dat.cols);
  const int32_t rows = used_count(dat.rows);
  const int32_t cw = grid->Width / cols;
  const int32_t ch = grid->Height / rows;
  const int32_t col = index % cols;
  const int32_t row = index / cols;
  RectType r;
  r.x = arranged_sat(int64_t{grid->ScreenX} + grid->PaddingLeft + int64_t{col} * cw);
  r.y = arranged_sat(int64_t{grid->ScreenY} + grid->PaddingTop + int64_t{row} * ch);
  r.wide = arranged_sat(int64_t{cw} - grid->PaddingLeft - grid->PaddingRight);
  r.high = arranged_sat(int64_t{ch} - grid->PaddingTop - grid->PaddingBottom);
  return r;
}

// The cells first..last (possibly none: last < first) of a run of `count`
// cells of `size` > 0 pixels from `start` that overlap the pixels lo..hi.
struct CellSpan {
  int32_t first = 0;
  int32_t last = -1;
};
CellSpan cells_within(int32_t start, int32_t size, int32_t count, int32_t lo, int32_t hi) {
  auto floor_div = [](int64_t a, int64_t b) { return a / b - ((a % b != 0 && a < 0) ? 1 : 0); };
  CellSpan span;
  const int64_t first = floor_div(int64_t{lo} - start, size);
  const int64_t last = floor_div(int64_t{hi} - start, size);
  span.first = static_cast<int32_t>(std::clamp<int64_t>(first, 0, count));
  span.last = static_cast<int32_t>(std::clamp<int64_t>(last, -1, count - 1));
  return span;
}

}  // namespace

Slice* NewGridSlice(Slice* parent, const GridSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slGrid;
  slice->SliceData = new GridSliceData(dat);
  slice->Draw = DrawGridSlice;
  slice->Dispose = DisposeGridSlice;
  slice->Clone = CloneGridSlice;
  slice->Save = SaveGridSlice;
  slice->Load = LoadGridSlice;
  slice->ChildRefresh = GridChildRefresh;
  slice->ChildDraw = GridChildDraw;
  return slice;
}

GridSliceData* GetGridSliceData(Slice* slice) { return grid_data_for(slice, "GetGridSliceData"); }

void ChangeGridSlice(Slice* slice, int32_t rows, int32_t cols, int32_t show) {
  GridSliceData* dat = grid_data_for(slice, "ChangeGridSlice");
  if (!dat) return;
  if (rows > 0) dat->rows = rows;
  if (cols > 0) dat->cols = cols;
  if (show != -2) dat->show = show ? -1 : 0;
}

void GridChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly) {
  GridSliceData* dat = op_data(parent);
  if (!dat || !child) {
    debug("GridChildRefresh null ptr");
    return;
  }
  if (visibleonly && !child->Visible) return;
  if (childindex < 0) childindex = arranged_child_index(parent, child);
  PositionSliceInRect(child, cell_area(parent, *dat, childindex));
}

void DrawGridSlice(Slice* slice, int page) {
  GridSliceData* dat = op_data(slice);
  if (!dat) {
    debug("DrawGridSlice null ptr");
    return;
  }
  if (!dat->show) return;
  Frame* fr = vpage_frame(page);
  if (!fr) return;
  const int32_t colour = uilook[kGridLineUiColour];
  const int32_t x = slice->ScreenX, y = slice->ScreenY;
  const int32_t w = slice->Width, h = slice->Height;

  // The outline of the whole slice.
  rectangle(fr, x, y, w, 1, colour);
  rectangle(fr, x, arranged_sat(int64_t{y} + h - 1), w, 1, colour);
  rectangle(fr, x, y, 1, h, colour);
  rectangle(fr, arranged_sat(int64_t{x} + w - 1), y, 1, h, colour);

  // The top and left edge of every cell. Cells without extent have no
  // edges to draw, however many there are. Only the cells that reach into
  // the clip rectangle are visited: a grid of many small cells from a
  // game's file could otherwise keep one draw busy for minutes.
  const int32_t cols = used_count(dat->cols);
  const int32_t rows = used_count(dat->rows);
  const int32_t cw = w / cols;
  const int32_t ch = h / rows;
  if (cw <= 0 || ch <= 0) return;
  const ClipState& clip = get_clip_state(fr);
  const CellSpan row_span = cells_within(y, ch, rows, clip.clipt, clip.clipb);
  const CellSpan col_span = cells_within(x, cw, cols, clip.clipl, clip.clipr);
  for (int32_t row = row_span.first; row <= row_span.last; ++row) {
    const int32_t cy = arranged_sat(int64_t{y} + int64_t{row} * ch);
    for (int32_t col = col_span.first; col <= col_span.last; ++col) {
      const int32_t cx = arranged_sat(int64_t{x} + int64_t{col} * cw);
      rectangle(fr, cx, cy, cw, 1, colour);
      rectangle(fr, cx, cy, 1, ch, colour);
    }
  }
}

void GridChildDraw(Slice* slice, int page) {
  if (!slice) {
    debug("GridChildDraw null ptr");
    return;
  }
  if (slice->SliceType != slGrid) {
    debug("GridChildDraw illegal slice type");
    return;
  }
  GridSliceData* dat = op_data(slice);
  if (!dat) {
    debug("GridChildDraw null ptr");
    return;
  }
  if (!slice->Clip) {
    DefaultChildDraw(slice, page);
    return;
  }
  Frame* fr = vpage_frame(page);
  if (!fr) return;   // nothing can be drawn on a page that does not exist

  // Each child is clipped to its own cell; children past the last cell have
  // none and are not drawn.
  const int64_t cells = int64_t{used_count(dat->rows)} * used_count(dat->cols);
  int64_t index = 0;
  for (Slice* ch = slice->FirstChild; ch && index < cells; ch = ch->NextSibling) {
    if (arranged_template_hidden(ch)) continue;
    if (ch->Visible) {
      const ClipState saved = get_clip_state();
      const RectType cell = cell_area(slice, *dat, static_cast<int>(index));
      if (shrinkclip(cell.x, cell.y, arranged_sat(int64_t{cell.x} + cell.wide - 1),
                     arranged_sat(int64_t{cell.y} + cell.high - 1), fr))
        DrawSliceRecurse(ch, page);
      get_clip_state() = saved;
    }
    ++index;   // an invisible child still takes its cell
  }
}

void DisposeGridSlice(Slice* slice) {
  if (!slice) return;
  delete static_cast<GridSliceData*>(slice->SliceData);
  slice->SliceData = nullptr;
}

void CloneGridSlice(Slice* source, Slice* copy) {
  GridSliceData* from = op_data(source);
  GridSliceData* to = op_data(copy);
  if (!from || !to) {
    debug("CloneGridSlice null ptr");
    return;
  }
  *to = *from;
}

void SaveGridSlice(Slice* slice, Reload::Node* node) {
  GridSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("SaveGridSlice null ptr");
    return;
  }
  SaveProp(node, "cols", dat->cols);
  SaveProp(node, "rows", dat->rows);
  SavePropBool(node, "show", dat->show != 0);
}

void LoadGridSlice(Slice* slice, Reload::Node* node) {
  GridSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadGridSlice null ptr");
    return;
  }
  auto at_least_one = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 1, INT32_MAX)); };
  dat->cols = at_least_one(LoadProp(node, "cols", 1));
  dat->rows = at_least_one(LoadProp(node, "rows", 1));
  dat->show = LoadPropBool(node, "show", false) ? -1 : 0;
}
