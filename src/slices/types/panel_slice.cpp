// Panel slices: record, setter, the two pane rectangles, placing and
// drawing the first two children in them, and the stored keys.
#include "slices/types/panel_slice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/clip.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/arranged_children.h"
#include "slices/types/slice_io.h"

namespace {

// Lays out and draws two panes whose rectangles are stored nowhere: CalcPanelArea derives them
// from the panel's screen rectangle, padding and record on each call. PanelChildRefresh finds a
// child's pane and positions the child there, and PanelChildDraw walks the same children and asks
// for the same rectangle again when it has to clip. The panel must therefore have its own screen
// position before its children are refreshed. Public calls reach the record through a check of the
// slice type, while the operation slots cast it directly. The slice owns that record from
// NewPanelSlice until DisposePanelSlice.
PanelSliceData* panel_data_for(Slice* slice, const char* caller) {
  if (!slice) {
    debug(std::string(caller) + " null ptr");
    return nullptr;
  }
  if (slice->SliceType != slPanel) {
    report_slice_type_err(slice, slPanel);
    return nullptr;
  }
  auto* dat = static_cast<PanelSliceData*>(slice->SliceData);
  if (!dat) debug(std::string(caller) + " null ptr");
  return dat;
}

// The record of a slice handed to an operation slot; the slot only ever
// holds these operations for Panel slices.
PanelSliceData* op_data(Slice* slice) {
  return slice ? static_cast<PanelSliceData*>(slice->SliceData) : nullptr;
}

int32_t sat_real(double v) {
  // std::clamp would pass a NaN through, and converting that to an integer is undefined.
  if (std::isnan(v)) return 0;
  // Clamped while still a double, since an out-of-range conversion is undefined too: 3e9 becomes
  // 2147483647.
  return static_cast<int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// The length along the panel's axis that the primary child takes when it is
// placed in the panel's padded area: a filling child takes that area's size.
// The child is only measured there, never left there: it belongs in its pane,
// and the pane areas are worked out again for the other child and while
// drawing, after the child has been placed in its pane.
int32_t primary_child_length(Slice* panel, Slice* child, bool vertical) {
  if (child->Visible) {
    // The caller may be working out the other child's pane, so the rectangle this child already
    // has must survive the measuring.
    const int32_t x = child->ScreenX, y = child->ScreenY, w = child->Width, h = child->Height;
    // Measured against the padded area and not the pane: CalcPanelArea calls this function to size
    // the pane, so asking it for the pane here would recurse without end.
    PositionSliceInRect(child, SlicePaddedRect(panel));
    const int32_t length = vertical ? child->Height : child->Width;
    child->ScreenX = x;
    child->ScreenY = y;
    child->Width = w;
    child->Height = h;
    return length;
  }
  // A hidden child is not laid out for measuring, but the size it holds still counts towards the
  // primary length.
  return vertical ? child->Height : child->Width;
}

// Draws a child's subtree, clipped to its pane when the panel clips.
void draw_in_pane(Slice* panel, Slice* child, int pane, int page, Frame* fr) {
  // PanelChildDraw passes a null frame when the panel does not clip, so this branch must come
  // before any use of fr.
  if (!panel->Clip) {
    DrawSliceRecurse(child, page);
    return;
  }
  const RectType area = CalcPanelArea(panel, pane);
  // shrinkclip narrows the current clip, so the state is copied first and put back below whether
  // or not anything was drawn. Otherwise the next pane would be clipped to this one as well.
  const ClipState saved = get_clip_state();
  // The far corner is inclusive, hence the - 1: a pane at x 10 that is 20 wide spans 10 to 29. The
  // sums are made in 64 bits and then saturated. A false result skips the whole subtree.
  if (shrinkclip(area.x, area.y, arranged_sat(int64_t{area.x} + area.wide - 1),
                 arranged_sat(int64_t{area.y} + area.high - 1), fr))
    DrawSliceRecurse(child, page);
  get_clip_state() = saved;
}

}  // namespace

Slice* NewPanelSlice(Slice* parent, const PanelSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slPanel;
  // A heap copy, so the caller's dat may go away. ClonePanelSlice and LoadPanelSlice write into
  // this record and do not create one.
  slice->SliceData = new PanelSliceData(dat);
  slice->Dispose = DisposePanelSlice;
  slice->Clone = ClonePanelSlice;
  slice->Save = SavePanelSlice;
  slice->Load = LoadPanelSlice;
  slice->ChildRefresh = PanelChildRefresh;
  slice->ChildDraw = PanelChildDraw;
  return slice;
}

PanelSliceData* GetPanelSliceData(Slice* slice) {
  return panel_data_for(slice, "GetPanelSliceData");
}

void ChangePanelSlice(Slice* slice, int32_t vertical, int32_t primary, int32_t pixels,
                      double percent, int32_t padding, int32_t size_by_child) {
  PanelSliceData* dat = panel_data_for(slice, "ChangePanelSlice");
  if (!dat) return;
  // Stored as -1 or 0 whatever non-zero value comes in, which keeps records comparable with
  // operator==.
  if (vertical != -2) dat->vertical = vertical ? -1 : 0;
  if (primary >= 0) dat->primary = std::min(primary, 1);
  if (pixels >= 0) dat->pixels = pixels;
  // The keep value is compared exactly, so other negative fractions are stored as given.
  if (percent != -1.0) dat->percent = percent;
  if (padding >= 0) dat->padding = padding;
  if (size_by_child != -2) dat->size_by_child = size_by_child ? -1 : 0;
}

// For example, a horizontal panel at x 100, 200 wide, with 10 of padding on the left and right, a
// gap of 4, percent 0.25, pixels 6 and primary 0: available is 200 - 4 - 20 = 176, the primary
// length 44 + 6 = 50 and the other 126. Pane 0 starts at 110, and pane 1 at 100 + 10 + 50 + 4 =
// 164, ending at 290, where the right padding begins.
RectType CalcPanelArea(Slice* panel, int pane) {
  RectType area;
  if (!panel) {
    debug("CalcPanelArea null par ptr");
    return area;
  }
  // Set before the pane number and record are checked, so the early returns below still carry the
  // panel's position.
  area.x = panel->ScreenX;
  area.y = panel->ScreenY;
  if (pane != 0 && pane != 1) return area;
  PanelSliceData* dat = GetPanelSliceData(panel);
  if (!dat) return area;

  // From here on, lengths are named along and across the split, so one calculation serves both
  // directions. They are turned back into x and y only at the end.
  const bool vertical = dat->vertical != 0;
  const int32_t length = vertical ? panel->Height : panel->Width;
  const int32_t before = vertical ? panel->PaddingTop : panel->PaddingLeft;
  const int32_t after = vertical ? panel->PaddingBottom : panel->PaddingRight;
  const int32_t cross = vertical ? panel->Width : panel->Height;
  const int32_t cross_before = vertical ? panel->PaddingLeft : panel->PaddingTop;
  const int32_t cross_after = vertical ? panel->PaddingRight : panel->PaddingBottom;
  // Negative when the gap and padding exceed the panel: a length of 10 with 8 on either side gives
  // -6.
  const int32_t available = arranged_sat(int64_t{length} - dat->padding - before - after);

  // The primary child may ask for more than the computed length.
  int32_t minimum = 0;
  // Without a measured child the minimum stays 0, which also stops a negative computed length from
  // reaching the primary pane.
  if (dat->size_by_child) {
    if (Slice* child = SliceChildByIndex(panel, dat->primary))
      minimum = primary_child_length(panel, child, vertical);
  }
  // Only the fraction is rounded down, before pixels is added: half of 101 plus 3 is 50 + 3 = 53.
  // The sum is made in double, so large values are saturated and do not wrap.
  const int32_t primary_len = std::max(
      sat_real(std::floor(static_cast<double>(available) * dat->percent) + dat->pixels), minimum);
  // Goes below zero when the primary takes more than is available. With primary 1, that moves the
  // start of pane 1 back, so its far edge still meets the padding.
  const int32_t other_len = arranged_sat(int64_t{available} - primary_len);
  const int32_t pane0_len = dat->primary == 0 ? primary_len : other_len;
  const int32_t my_len = pane == dat->primary ? primary_len : other_len;
  // Pane 1 follows pane 0 whichever of them is primary, so the offset uses the length of pane 0
  // and not the primary length.
  const int64_t start = pane == 0 ? int64_t{before} : int64_t{before} + pane0_len + dat->padding;

  const int64_t along_pos = (vertical ? int64_t{panel->ScreenY} : int64_t{panel->ScreenX}) + start;
  const int64_t cross_pos =
      (vertical ? int64_t{panel->ScreenX} : int64_t{panel->ScreenY}) + cross_before;
  const int32_t cross_len = arranged_sat(int64_t{cross} - cross_before - cross_after);
  if (vertical) {
    area.x = arranged_sat(cross_pos);
    area.y = arranged_sat(along_pos);
    area.wide = cross_len;
    area.high = my_len;
  } else {
    area.x = arranged_sat(along_pos);
    area.y = arranged_sat(cross_pos);
    area.wide = my_len;
    area.high = cross_len;
  }
  return area;
}

void PanelChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly) {
  if (!parent || !child) {
    debug("PanelChildRefresh null ptr");
    return;
  }
  if (visibleonly && !child->Visible) return;
  // Counted only after the visibility test, so children that are skipped cost no walk over their
  // siblings.
  if (childindex < 0) childindex = arranged_child_index(parent, child);
  if (childindex > 1) return;   // only two panes; the rest stay where they are
  PositionSliceInRect(child, CalcPanelArea(parent, childindex));
}

void PanelChildDraw(Slice* slice, int page) {
  if (!slice) {
    debug("PanelChildDraw null ptr");
    return;
  }
  // The frame is needed only for clipping; an unclipped panel leaves the page to DrawSliceRecurse.
  Frame* fr = slice->Clip ? vpage_frame(page) : nullptr;
  if (slice->Clip && !fr) return;   // nothing can be drawn on a page that does not exist
  int index = 0;
  for (Slice* ch = slice->FirstChild; ch && index < 2; ch = ch->NextSibling) {
    // A hidden template takes no pane, so the next sibling moves up into its place. An invisible
    // child does keep its pane: if the first child is invisible, the second is still drawn in pane
    // 1.
    if (arranged_template_hidden(ch)) continue;
    if (ch->Visible) draw_in_pane(slice, ch, index, page, fr);
    ++index;
  }
}

void DisposePanelSlice(Slice* slice) {
  if (!slice) return;
  delete static_cast<PanelSliceData*>(slice->SliceData);
  // Cleared so that a second call deletes null, which does nothing, and op_data reports no record.
  slice->SliceData = nullptr;
}

// Copies the values into the record the copy already has; the two slices never share one.
void ClonePanelSlice(Slice* source, Slice* copy) {
  PanelSliceData* from = op_data(source);
  PanelSliceData* to = op_data(copy);
  if (!from || !to) {
    debug("ClonePanelSlice null ptr");
    return;
  }
  *to = *from;
}

void SavePanelSlice(Slice* slice, Reload::Node* node) {
  PanelSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("SavePanelSlice null ptr");
    return;
  }
  // Percent is written even at the record's default of 0.5, because loading takes a missing key as
  // 0.0. Pixels and padding may be left out at 0, as that is what loading falls back to.
  SavePropBool(node, "vertical", dat->vertical != 0);
  SaveProp(node, "primary", dat->primary);
  if (dat->pixels != 0) SaveProp(node, "pixels", dat->pixels);
  SavePropFloat(node, "percent", dat->percent);
  if (dat->padding != 0) SaveProp(node, "padding", dat->padding);
  SavePropBool(node, "size_by_child", dat->size_by_child != 0);
}

void LoadPanelSlice(Slice* slice, Reload::Node* node) {
  PanelSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadPanelSlice null ptr");
    return;
  }
  dat->vertical = LoadPropBool(node, "vertical", false) ? -1 : 0;
  // Clamped in 64 bits before narrowing, so a stored 5 becomes 1 and -3 becomes 0. CalcPanelArea
  // relies on primary being one of the two panes.
  dat->primary = static_cast<int32_t>(std::clamp<int64_t>(LoadProp(node, "primary", 0), 0, 1));
  dat->pixels = arranged_sat(LoadProp(node, "pixels", 0));
  dat->percent = LoadPropFloat(node, "percent", 0.0);
  dat->padding = arranged_sat(LoadProp(node, "padding", 0));
  dat->size_by_child = LoadPropBool(node, "size_by_child", false) ? -1 : 0;
}
