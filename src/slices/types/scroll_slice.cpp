// Scroll slices: record, setters, scrolling, the content extent, the scroll
// bars and the stored keys.
#include "slices/types/scroll_slice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"   // boxlook
#include "core/needs_menus.h"      // RectType
#include "core/timers.h"
#include "gfx/primitives.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/slice_io.h"

namespace {

// Scrolls by changing the X and Y of the children, so no scroll offset is kept anywhere.
// ScrollToChild works out the smallest needed shift from screen positions and hands it to
// ScrollAllChildren. On drawing, ScrollSliceChildDraw draws the children, then measures how far
// the visible content reaches with CalcScrollMinMax and places the bars from that. Measuring reads
// screen positions as they stand, so a shift shows in the bars only after the children have been
// laid out again.
constexpr int32_t kBarThickness = 4;

ScrollSliceData* scroll_data_for(Slice* slice, const char* caller) {
  if (!slice) {
    debug(std::string(caller) + " null ptr");
    return nullptr;
  }
  if (slice->SliceType != slScroll) {
    report_slice_type_err(slice, slScroll);
    return nullptr;
  }
  auto* dat = static_cast<ScrollSliceData*>(slice->SliceData);
  if (!dat) debug(std::string(caller) + " null ptr");
  return dat;
}

// The record behind an operation slot, which only Scroll slices carry.
ScrollSliceData* op_data(Slice* slice) {
  return slice ? static_cast<ScrollSliceData*>(slice->SliceData) : nullptr;
}

// Templates count as content only while they are being shown, so the bars match what is on screen.
bool template_hidden(const Slice* sl) { return sl->Template && !show_templates; }

// The far edge of a slice on one axis, kept within int32.
int32_t far_edge(int32_t start, int32_t length) {
  // Added in 64 bits, as a start near the limit would overflow: 2147483000 + 1000 gives
  // 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{start} + length, INT32_MIN, INT32_MAX));
}

// Only ever grows the range. The far edges are exclusive, start plus length, so max - min is the
// extent without a + 1.
void widen(XYPair& min, XYPair& max, Slice* sl) {
  min.x = std::min(min.x, sl->ScreenX);
  min.y = std::min(min.y, sl->ScreenY);
  max.x = std::max(max.x, far_edge(sl->ScreenX, sl->Width));
  max.y = std::max(max.y, far_edge(sl->ScreenY, sl->Height));
}

// Rounds to the nearest integer, halves to the even neighbour, kept within
// int32 so that absurd sizes cannot overflow the conversion.
int32_t round_even(double v) {
  v = std::nearbyint(v);
  // Written as a negated test so that a NaN, for which every comparison is false, also ends here
  // and never reaches the cast.
  if (!(v > INT32_MIN)) return INT32_MIN;
  if (!(v < INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// The thumb of one axis, from the slice's start and length on that axis and
// the content's minimum and extent.
struct BarPlacement {
  int32_t thumb_start;
  int32_t thumb_length;
};
// Maps the window's place in the content onto the track. With the window at 100, 200 long, and
// content from 50 to 450, the scale is 200 / 400 = 0.5. The thumb starts at 100 + 50 * 0.5 = 125,
// and its length is 201 * 0.5 = 100.5, rounded to the even 100. The extent must not be zero; the
// caller asks only for an axis where it is positive and larger than the window.
BarPlacement place_thumb(int32_t screen_pos, int32_t length, int64_t content_min,
                         int64_t content_extent) {
  const double scale = static_cast<double>(length) / static_cast<double>(content_extent);
  return BarPlacement{
      round_even(screen_pos + static_cast<double>(screen_pos - content_min) * scale),
      round_even((static_cast<double>(length) + 1.0) * scale)};
}

void draw_scroll_bars(Slice* slice, const ScrollSliceData& dat, int page) {
  // Starting from the slice's own rectangle means that content lying wholly inside it adds
  // nothing, and no bar appears.
  XYPair min{slice->ScreenX, slice->ScreenY};
  XYPair max{far_edge(slice->ScreenX, slice->Width), far_edge(slice->ScreenY, slice->Height)};
  // With a negative depth no child is measured, so the extent stays that of the slice itself and
  // neither bar is needed.
  if (dat.check_depth >= 0) {
    for (Slice* ch = slice->FirstChild; ch; ch = ch->NextSibling) {
      if (!ch->Visible || template_hidden(ch)) continue;
      // Starts at depth 1 because the slice has already been counted; depth 0 would throw away the
      // range gathered so far.
      CalcScrollMinMax(ch, min, max, dat.check_depth, 1);
    }
  }
  // The edges may lie at opposite ends of the int32 range, so their distance needs 64 bits.
  const int64_t cw = int64_t{max.x} - min.x;
  const int64_t chh = int64_t{max.y} - min.y;
  const bool horizontal = slice->Width < cw && cw > 0;
  const bool vertical = slice->Height < chh && chh > 0;
  if (!horizontal && !vertical) return;

  // Tested only once a bar is needed, so a bad style goes unreported while the content fits. The
  // check also guards the index into boxlook below.
  if (dat.style < 0 || dat.style >= static_cast<int32_t>(boxlook.size())) {
    // Drawn every frame: one line per bad style is enough.
    report_once(errDebug, "ScrollSliceChildDraw: bad box style " + std::to_string(dat.style));
    return;
  }
  const BoxStyle& look = boxlook[static_cast<size_t>(dat.style)];

  if (horizontal) {
    // The bar lies just below the slice and not inside it, so it covers no content. The vertical
    // bar likewise sits just past the right edge.
    const int32_t y = slice->ScreenY + slice->Height;
    // The full-width track goes first in the fill colour, then the thumb over it in the edge
    // colour.
    rectangle(slice->ScreenX, y, slice->Width, kBarThickness, look.bgcol, page);
    const BarPlacement thumb = place_thumb(slice->ScreenX, slice->Width, min.x, cw);
    rectangle(thumb.thumb_start, y, thumb.thumb_length, kBarThickness, look.edgecol, page);
  }
  if (vertical) {
    const int32_t x = slice->ScreenX + slice->Width;
    rectangle(x, slice->ScreenY, kBarThickness, slice->Height, look.bgcol, page);
    const BarPlacement thumb = place_thumb(slice->ScreenY, slice->Height, min.y, chh);
    rectangle(x, thumb.thumb_start, kBarThickness, thumb.thumb_length, look.edgecol, page);
  }
}

}  // namespace

Slice* NewScrollSlice(Slice* parent, const ScrollSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slScroll;
  slice->SliceData = new ScrollSliceData(dat);
  // Set here because it is a field of the slice and not of the record, so copying dat cannot
  // supply it.
  slice->Clip = 1;
  slice->Dispose = DisposeScrollSlice;
  slice->Clone = CloneScrollSlice;
  slice->Save = SaveScrollSlice;
  slice->Load = LoadScrollSlice;
  slice->ChildDraw = ScrollSliceChildDraw;
  return slice;
}

ScrollSliceData* GetScrollSliceData(Slice* slice) {
  return scroll_data_for(slice, "GetScrollSliceData");
}

// A negative depth means keep here, although in the record it means no bars. That setting has to
// come from the record passed to NewScrollSlice, a loaded one or a direct write to the record.
void ChangeScrollSlice(Slice* slice, int32_t style, int32_t check_depth) {
  ScrollSliceData* dat = scroll_data_for(slice, "ChangeScrollSlice");
  if (!dat) return;
  if (style >= 0) dat->style = style;
  if (check_depth >= 0) dat->check_depth = check_depth;
}

// Apart from Grid, the slice type is not checked, so the children of other slices can be shifted
// this way too.
void ScrollAllChildren(Slice* slice, int32_t dx, int32_t dy) {
  if (!slice) {
    debug("ScrollAllChildren: null scroll slice ptr");
    return;
  }
  if (slice->SliceType == slGrid) {
    report_error_popup("ScrollAllChildren: can't scroll a Grid slice", errError);
    return;
  }
  // Invisible children and hidden templates move as well, so they are in step with the rest when
  // they are shown later.
  for (Slice* ch = slice->FirstChild; ch; ch = ch->NextSibling) {
    // A child that fills its parent along an axis is placed by the fill on
    // that axis; moving it there would only be undone by the next refresh.
    bool move_x = true, move_y = true;
    if (ch->Fill) {
      if (ch->FillMode == sliceFillFull) move_x = move_y = false;
      else if (ch->FillMode == sliceFillHoriz) move_x = false;
      else if (ch->FillMode == sliceFillVert) move_y = false;
    }
    // Changes the position relative to the parent; ScreenX and ScreenY follow at the next refresh.
    if (move_x) ch->X += dx;
    if (move_y) ch->Y += dy;
  }
}

void ScrollToChild(Slice* slice, Slice* descendant, bool within_padding) {
  if (!slice) {
    debug("ScrollToChild: null scroll slice ptr");
    return;
  }
  if (!descendant) {
    debug("ScrollToChild: null descendent slice ptr");
    return;
  }
  if (!IsAncestor(descendant, slice)) {
    report_error_popup("ScrollToChild: can't scroll to a slice that's not a descendant", errError);
    return;
  }
  // Earlier scrolling may have changed X and Y without updating screen positions, and the
  // distances below would then be measured from the old place.
  RefreshSliceScreenPos(descendant);

  RectType area{slice->ScreenX, slice->ScreenY, slice->Width, slice->Height};
  if (within_padding) area = SlicePaddedRect(slice);
  // Each difference is the shift that would line up the two edges. A positive left or top value
  // means the descendant sticks out on that side, a negative right or bottom value that it sticks
  // out on the other. With the area from 100 to 300 and a descendant from 290 to 320, right_diff
  // is 300 - 320 = -20, so the children move 20 to the left.
  const int64_t left_diff = int64_t{area.x} - descendant->ScreenX;
  const int64_t top_diff = int64_t{area.y} - descendant->ScreenY;
  const int64_t right_diff =
      (int64_t{area.x} + area.wide) - (int64_t{descendant->ScreenX} + descendant->Width);
  const int64_t bottom_diff =
      (int64_t{area.y} + area.high) - (int64_t{descendant->ScreenY} + descendant->Height);

  // Testing the top (left) edge first makes it win when the descendant is
  // larger than the area.
  int64_t dy = 0;
  if (top_diff >= 1) dy = top_diff;
  else if (bottom_diff < 1) dy = bottom_diff;
  int64_t dx = 0;
  if (left_diff >= 1) dx = left_diff;
  else if (right_diff < 0) dx = right_diff;

  // Already in view, so no child is touched.
  if (dx == 0 && dy == 0) return;
  // The differences were taken in 64 bits and may not fit the int32 arguments.
  auto narrow = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  ScrollAllChildren(slice, narrow(dx), narrow(dy));
}

// depth is the level of this slice and check_depth the last level counted. Called at depth 1, as
// for drawing the bars, a limit of 1 counts the children alone, 2 adds the grandchildren and 0
// goes all the way down. The range passed in must already hold values unless depth is 0.
void CalcScrollMinMax(Slice* slice, XYPair& min, XYPair& max, int check_depth, int depth) {
  if (!slice) {
    debug("CalcScrollMinMax null ptr");
    return;
  }
  if (depth == 0) {
    min = XYPair{slice->ScreenX, slice->ScreenY};
    max = XYPair{far_edge(slice->ScreenX, slice->Width), far_edge(slice->ScreenY, slice->Height)};
  } else {
    widen(min, max, slice);
  }
  // A negative depth limit is always reached: only the slice itself counts.
  if (check_depth != 0 && depth >= check_depth) return;
  for (Slice* ch = slice->FirstChild; ch; ch = ch->NextSibling) {
    // Skipping a child skips its whole subtree, so a visible slice under an invisible one does not
    // widen the range.
    if (!ch->Visible || template_hidden(ch)) continue;
    CalcScrollMinMax(ch, min, max, check_depth, depth + 1);
  }
}

void ScrollSliceChildDraw(Slice* slice, int page) {
  ScrollSliceData* dat = op_data(slice);
  if (!dat) {
    debug("ScrollSliceChildDraw null ptr");
    return;
  }
  // Decided once, so that the stopwatch is stopped exactly when it was started, even if
  // timed_slice changes during drawing.
  const bool timed = slice == timed_slice;
  if (timed) stopwatch_start(timed_slice_stopwatch);
  // Children come before the bars, so the bars are drawn over anything already on the page there.
  DefaultChildDraw(slice, page);
  draw_scroll_bars(slice, *dat, page);
  if (timed) stopwatch_stop(timed_slice_stopwatch);
}

void DisposeScrollSlice(Slice* slice) {
  if (!slice) return;
  delete static_cast<ScrollSliceData*>(slice->SliceData);
  // op_data then yields null, and the operations above report a missing record and do not read
  // freed memory.
  slice->SliceData = nullptr;
}

// Copies the record alone; Clip and the children are not handled here.
void CloneScrollSlice(Slice* source, Slice* copy) {
  ScrollSliceData* from = op_data(source);
  ScrollSliceData* to = op_data(copy);
  if (!from || !to) {
    debug("CloneScrollSlice null ptr");
    return;
  }
  *to = *from;
}

void SaveScrollSlice(Slice* slice, Reload::Node* node) {
  ScrollSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("SaveScrollSlice null ptr");
    return;
  }
  SaveProp(node, "style", dat->style);
  // Left out only at 0, the value loading falls back to, so a negative depth is saved and the bars
  // stay off after loading.
  if (dat->check_depth != 0) SaveProp(node, "check_depth", dat->check_depth);
}

void LoadScrollSlice(Slice* slice, Reload::Node* node) {
  ScrollSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadScrollSlice null ptr");
    return;
  }
  // Not checked against the table here; draw_scroll_bars does that when a bar is needed.
  dat->style = static_cast<int32_t>(LoadProp(node, "style", 0));
  dat->check_depth = static_cast<int32_t>(LoadProp(node, "check_depth", 0));
}
