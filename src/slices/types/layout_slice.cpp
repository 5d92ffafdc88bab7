// Layout slices: record, the flow of the children into rows (SpaceRow and
// LayoutChildrenRefresh), and the stored keys.
#include "slices/types/layout_slice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/types/arranged_children.h"
#include "slices/types/slice_io.h"

namespace {

// Flows a slice's children into rows and stores the settings that steer this.
// LayoutChildrenRefresh settles the two directions, sizes the filling children, then calls
// SpaceRow once per row. SpaceRow takes the children that fit and returns where the next row
// starts; the refresh turns its offsets into screen positions. The justified spacing passes from
// row to row in the record's last_gap, so rows must be spaced in order from the first. Both walks
// pick children through next_eligible, which keeps offsets and children paired.
LayoutSliceData* layout_data_for(Slice* slice, const char* caller) {
  if (!slice) {
    debug(std::string(caller) + " null ptr");
    return nullptr;
  }
  if (slice->SliceType != slLayout) {
    report_slice_type_err(slice, slLayout);
    return nullptr;
  }
  auto* dat = static_cast<LayoutSliceData*>(slice->SliceData);
  if (!dat) debug(std::string(caller) + " null ptr");
  return dat;
}

// The record of a slice handed to an operation slot; the slot only ever
// holds these operations for Layout slices.
LayoutSliceData* op_data(Slice* slice) {
  return slice ? static_cast<LayoutSliceData*>(slice->SliceData) : nullptr;
}

// NaN is handled first because the clamp would let it through. The limits keep the cast inside the
// int64 range, even for an infinite value.
int64_t floor_to_int(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::clamp(std::floor(v), -9.0e15, 9.0e15));
}

// Whether a child takes part in the flow.
bool eligible(const LayoutSliceData& dat, const Slice* ch) {
  return !arranged_template_hidden(ch) && (!dat.skip_hidden || ch->Visible);
}

// Returns from itself when it is eligible, so a caller moves on by passing NextSibling. Null gives
// null.
Slice* next_eligible(const LayoutSliceData& dat, Slice* from) {
  while (from && !eligible(dat, from)) from = from->NextSibling;
  return from;
}

// Rightward and downward count up the screen, leftward and upward down.
int direction_sign(int32_t dir) { return (dir == layoutRight || dir == layoutDown) ? 1 : -1; }
// Rightward and leftward directions are the odd ones.
bool is_horizontal(int32_t dir) { return (dir & 1) != 0; }

// Rows must follow each other across the flow, never along it.
void correct_directions(LayoutSliceData& dat) {
  // On a shared axis dir0 wins and dir1 is replaced: right with left becomes right with up, down
  // with up becomes down with right.
  if (is_horizontal(dat.dir0) == is_horizontal(dat.dir1))
    dat.dir1 = is_horizontal(dat.dir0) ? layoutUp : layoutRight;
}

int32_t along(const Slice* sl, bool vertical) { return vertical ? sl->Height : sl->Width; }
int32_t across(const Slice* sl, bool vertical) { return vertical ? sl->Width : sl->Height; }

}  // namespace

Slice* NewLayoutSlice(Slice* parent, const LayoutSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slLayout;
  slice->SliceData = new LayoutSliceData(dat);
  slice->Draw = nullptr;
  slice->Dispose = DisposeLayoutSlice;
  slice->Clone = CloneLayoutSlice;
  slice->Save = SaveLayoutSlice;
  slice->Load = LoadLayoutSlice;
  slice->ChildRefresh = LayoutChildRefresh;
  slice->ChildrenRefresh = LayoutChildrenRefresh;
  return slice;
}

LayoutSliceData* GetLayoutSliceData(Slice* slice) {
  return layout_data_for(slice, "GetLayoutSliceData");
}

Slice* SpaceRow(LayoutSliceData& dat, Slice* layout, Slice* first, bool vertical, int sign,
                std::vector<int32_t>& positions, int32_t& breadth) {
  // Cleared before the check below, so a failed call leaves no offsets from the previous row.
  positions.clear();
  breadth = dat.min_breadth;
  first = next_eligible(dat, first);
  if (!layout || !first) {
    showbug("SpaceRow: no children");
    return nullptr;
  }
  const int64_t available =
      vertical ? int64_t{layout->Height} - layout->PaddingTop - layout->PaddingBottom
               : int64_t{layout->Width} - layout->PaddingLeft - layout->PaddingRight;

  std::vector<int64_t> pos_of;
  int64_t pos = 0;
  Slice* next = nullptr;
  for (Slice* ch = first; ch; ch = next) {
    const int64_t size = along(ch, vertical);
    // A backward row is measured from the far end: with 100 available and a gap of 5, children of
    // 30 and 20 start at 70 and 45.
    pos_of.push_back(sign > 0 ? pos : available - pos - size);
    pos += int64_t{dat.padding0} + size;
    breadth = std::max(breadth, across(ch, vertical));
    next = next_eligible(dat, ch->NextSibling);
    // The first child is taken without this test, so an oversized one gets a row to itself and
    // each successful call uses up at least one child, which lets the refresh loop end. A child
    // that fits exactly stays in the row.
    if (next && pos + along(next, vertical) > available) break;   // next starts a new row
  }
  const bool last_row = next == nullptr;
  // pos still holds the gap after the last child. Sizes 30 and 20 with gap 5 leave pos at 60, so
  // 55 is used and 45 of 100 is slack.
  const int64_t slack = available - (pos - dat.padding0);
  const int64_t count = static_cast<int64_t>(pos_of.size());

  int64_t offset = 0;
  // A single child has no gap to widen and would divide by zero; it is placed by row_align
  // instead.
  if (dat.justified && count >= 2) {
    double extra = static_cast<double>(slack) / static_cast<double>(count - 1);
    // An unfinished last row keeps the spacing of the row above rather than
    // spreading a few children over the whole length.
    if (last_row && !dat.last_row_justified) extra = std::min(extra, dat.last_gap);
    dat.last_gap = extra;
    // The running total is floored, not each gap, so rounding losses do not add up: a slack of 10
    // over four gaps is 2.5 each and shifts the children by 2, 5, 7 and 10.
    for (int64_t i = 1; i < count; ++i)
      pos_of[i] += sign * floor_to_int(extra * static_cast<double>(i));
  } else if (sign > 0) {
    if (dat.row_align == 1) offset = slack / 2;
    else if (dat.row_align == 2) offset = slack;
  } else {
    // Backward offsets start flush with the far end, so alignment pulls them back. Centring with a
    // slack of 5 shifts by -3 and leaves 2 before the row, the same as in a forward row.
    if (dat.row_align == 0) offset = -slack;
    else if (dat.row_align == 1) offset = -slack + slack / 2;
  }
  // The leading padding is right for both signs, since backward offsets also count from the near
  // edge of the inner area.
  offset += vertical ? layout->PaddingTop : layout->PaddingLeft;

  positions.reserve(pos_of.size());
  for (int64_t p : pos_of) positions.push_back(arranged_sat(p + offset));
  return next;
}

void LayoutChildRefresh(Slice*, Slice*, int, bool) {}

void LayoutChildrenRefresh(Slice* parent) {
  LayoutSliceData* dat = op_data(parent);
  if (!dat) {
    debug("LayoutChildrenRefresh null ptr");
    return;
  }
  // Records that were created or edited directly may still have both directions on one axis. The
  // correction is written back, so a later save stores it.
  correct_directions(*dat);
  const bool vertical = !is_horizontal(dat->dir0);   // the primary axis is y
  const int sign0 = direction_sign(dat->dir0);
  const int sign1 = direction_sign(dat->dir1);

  // The first row starts at the edge the rows move away from.
  int64_t cross = 0;
  if (is_horizontal(dat->dir1))
    cross = sign1 > 0 ? int64_t{parent->PaddingLeft} : int64_t{parent->Width} - parent->PaddingRight;
  else
    cross = sign1 > 0 ? int64_t{parent->PaddingTop} : int64_t{parent->Height} - parent->PaddingBottom;
  // Starting from zero, a sole row keeps its plain gaps unless last_row_justified is set, and
  // nothing carries over from the previous refresh.
  dat->last_gap = 0.0;

  // Filling children take the inner size before their size is measured.
  const int32_t inner_w =
      arranged_sat(int64_t{parent->Width} - parent->PaddingLeft - parent->PaddingRight);
  const int32_t inner_h =
      arranged_sat(int64_t{parent->Height} - parent->PaddingTop - parent->PaddingBottom);
  for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling) {
    if (arranged_template_hidden(ch) || !ch->Visible || !ch->Fill) continue;
    if (ch->FillMode == sliceFillFull || ch->FillMode == sliceFillHoriz) ch->Width = inner_w;
    if (ch->FillMode == sliceFillFull || ch->FillMode == sliceFillVert) ch->Height = inner_h;
  }

  std::vector<int32_t> positions;
  int32_t breadth = 0;
  for (Slice* row = next_eligible(*dat, parent->FirstChild); row;) {
    Slice* next_row = SpaceRow(*dat, parent, row, vertical, sign0, positions, breadth);
    Slice* ch = row;
    // positions[i] belongs to the i-th eligible child from row, so this walk must skip exactly
    // what SpaceRow skipped.
    for (size_t i = 0; i < positions.size() && ch; ++i, ch = next_eligible(*dat, ch->NextSibling)) {
      int64_t x = int64_t{parent->ScreenX} + (vertical ? cross : positions[i]) + ch->X;
      int64_t y = int64_t{parent->ScreenY} + (vertical ? positions[i] : cross) + ch->Y;
      int64_t& cross_pos = vertical ? x : y;
      // When rows move up or left, cross is the row's far edge. From 100 with breadth 20 and
      // padding1 4, the row starts at 80 and the next one ends at 76.
      if (sign1 < 0) cross_pos -= breadth;
      const int64_t room = int64_t{breadth} - across(ch, vertical);
      if (dat->cell_align == 1) cross_pos += room / 2;
      else if (dat->cell_align == 2) cross_pos += room;
      ch->ScreenX = arranged_sat(x);
      ch->ScreenY = arranged_sat(y);
    }
    cross += sign1 * (int64_t{dat->padding1} + breadth);
    row = next_row;
  }
}

void DisposeLayoutSlice(Slice* slice) {
  if (!slice) return;
  delete static_cast<LayoutSliceData*>(slice->SliceData);
  // Clearing the pointer makes a second dispose harmless and lets op_data report the record as
  // gone.
  slice->SliceData = nullptr;
}

// Overwrites the record that copy already owns, so both slices must have one. The copied last_gap
// does not matter, as a refresh resets it.
void CloneLayoutSlice(Slice* source, Slice* copy) {
  LayoutSliceData* from = op_data(source);
  LayoutSliceData* to = op_data(copy);
  if (!from || !to) {
    debug("CloneLayoutSlice null ptr");
    return;
  }
  *to = *from;
}

void SaveLayoutSlice(Slice* slice, Reload::Node* node) {
  LayoutSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("SaveLayoutSlice null ptr");
    return;
  }
  // The directions are written even when 0, while the other keys are left out at the value
  // LoadLayoutSlice falls back to. Changing a fallback there changes what an absent key means.
  SaveProp(node, "dir0", dat->dir0);
  SaveProp(node, "dir1", dat->dir1);
  if (dat->padding0 != 0) SaveProp(node, "padding0", dat->padding0);
  if (dat->padding1 != 0) SaveProp(node, "padding1", dat->padding1);
  if (dat->skip_hidden) SavePropBool(node, "skip_hidden", true);
  if (dat->min_breadth != 0) SaveProp(node, "min_breadth", dat->min_breadth);
  if (dat->justified) SavePropBool(node, "justified", true);
  // SpaceRow reads this flag only for justified rows, so it is stored only with them.
  if (dat->justified && dat->last_row_justified) SavePropBool(node, "last_row_justified", true);
  if (dat->row_align != 0) SaveProp(node, "row_align", dat->row_align);
  if (dat->cell_align != 0) SaveProp(node, "cell_align", dat->cell_align);
}

void LoadLayoutSlice(Slice* slice, Reload::Node* node) {
  LayoutSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadLayoutSlice null ptr");
    return;
  }
  auto as_bool = [node](const char* key) { return LoadPropBool(node, key, false) ? -1 : 0; };
  // With both keys absent the directions read as up and up, which the correction turns into up and
  // right, not the record's own defaults.
  dat->dir0 = arranged_sat(LoadProp(node, "dir0", 0));
  dat->dir1 = arranged_sat(LoadProp(node, "dir1", 0));
  correct_directions(*dat);
  dat->padding0 = arranged_sat(LoadProp(node, "padding0", 0));
  dat->padding1 = arranged_sat(LoadProp(node, "padding1", 0));
  dat->skip_hidden = as_bool("skip_hidden");
  dat->min_breadth = arranged_sat(LoadProp(node, "min_breadth", 0));
  dat->justified = as_bool("justified");
  dat->last_row_justified = as_bool("last_row_justified");
  dat->row_align = static_cast<uint8_t>(LoadProp(node, "row_align", 0));
  dat->cell_align = static_cast<uint8_t>(LoadProp(node, "cell_align", 0));
}
