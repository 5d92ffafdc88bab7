// Slice properties by name, the type half: what each property above the
// generic ones does to the type that has it. A value outside a property's
// range leaves the field as it was; a property the type lacks does nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/needs_gamedata.h"
#include "slices/slice.h"
#include "slices/slice_props.h"
#include "slices/slice_props_internal.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/grid_slice.h"
#include "slices/types/layout_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/map_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"
#include "storage/reload.h"

using slice_props::in_range;
using slice_props::int_value;
using slice_props::set_flag;
using slice_props::to_i32;

namespace {

// Colour codes run from the last UI colour (-60) to the last palette entry.
constexpr int64_t kLowestColorCode = -60;
constexpr int64_t kHighestColorCode = 255;
// General-data words holding the highest box-border sprite set and the
// highest 16-colour palette.
constexpr size_t kGenMaxBoxBorder = 83;
constexpr size_t kGenMaxPal = 38;
// Upper bound shared by rectangle styles, rectangle borders and scroll styles. The lower bound
// differs at each use: -1, -2 and 0 in that order.
constexpr int64_t kLastBoxStyle = 14;
// Bounds both dissolve counters below; d_time accepts -1 as well, d_tick starts at 0.
constexpr int64_t kMaxDissolveTicks = 999999;

// Besides bounding the colour, this check stops a node from supplying -999, the number the setter
// calls below pass in a colour's place when the colour is not being changed.
bool is_color_code(int64_t v) { return in_range(v, kLowestColorCode, kHighestColorCode); }

// A word past the end of `gen` reads as 0. Used as an upper bound, that leaves only 0 (and -1 for
// a palette) acceptable, instead of reading outside the data.
int64_t gen_word(size_t index) { return index < gen.size() ? gen[index] : 0; }

// The cast is unchecked, so the caller must already have matched SliceType to Data, as the switch
// in set_type_slice_prop does. A null SliceData comes back as null, which is why the callers test
// the result before using it.
template <class Data>
Data* data_of(Slice* slice) {
  return static_cast<Data*>(slice->SliceData);
}

void rectangle_prop(Slice* sl, int index, Reload::Node* node) {
  auto* dat = data_of<RectangleSliceData>(sl);
  if (!dat) return;
  const int64_t v = int_value(node);
  // Colours, style and border go through the setter so that the style rule
  // holds: a style brings its colours, a colour or border drops the style.
  switch (index) {
    case propStyle:
      if (in_range(v, -1, kLastBoxStyle)) ChangeRectangleSlice(sl, to_i32(v));
      break;
    case propBorder:
      // The border is the fourth argument, and -2 is a real value for it. In the style's place -2
      // means no new style, since styles given here start at -1.
      if (in_range(v, -2, kLastBoxStyle)) ChangeRectangleSlice(sl, -2, -999, -999, to_i32(v));
      break;
    case propRawBoxBorder:
      // The limit comes from the game's data: if the word holds 20, then 0 to 20 pass and 21 is
      // ignored. The border argument is -3 here because -2 would itself be a border value.
      if (in_range(v, 0, gen_word(kGenMaxBoxBorder)))
        ChangeRectangleSlice(sl, -2, -999, -999, -3, -1, 0, to_i32(v));
      break;
    // The translucency and fuzz properties take no part in the style rule, so they are written
    // straight to the record.
    case propTranslucent:
      if (in_range(v, 0, 3)) dat->translucent = to_i32(v);
      break;
    case propFuzzFactor:
      if (in_range(v, 0, 99)) dat->fuzzfactor = to_i32(v);
      break;
    // Clamped, not rejected as its neighbours are: 0 becomes 1 and 20000 becomes 10000.
    case propFzZoom: dat->fz_zoom = to_i32(std::clamp<int64_t>(v, 1, 10000)); break;
    case propFzStationary: set_flag(dat->fz_stationary, v); break;
    case propCol:
      if (is_color_code(v)) ChangeRectangleSlice(sl, -2, -999, to_i32(v));
      break;
    case propBgCol:
      if (is_color_code(v)) ChangeRectangleSlice(sl, -2, to_i32(v));
      break;
    default: break;
  }
}

void sprite_prop(Slice* sl, int index, Reload::Node* node) {
  SpriteSliceData* dat = sprite_slice_data_of(sl);
  if (!dat) return;
  // Handed on before the integer is read, because the shared setter reads the node itself and
  // needs opacity as a floating value. The range test relies on the blending indices staying
  // contiguous in SliceProp.
  if (index >= propBlending && index <= propModB) {
    set_drawopts_prop_from_node(index, dat->drawopts, node);
    return;
  }
  const int64_t v = int_value(node);
  switch (index) {
    case propFrame: sprite_slice_set_frame(dat, sl, to_i32(v)); break;
    case propFrameId: sprite_slice_set_frameid(dat, sl, to_i32(v), false); break;
    case propSprType:
      // Tilesets (11, 12) are no sprites to set by number.
      if (in_range(v, 0, 10)) ChangeSpriteSlice(sl, to_i32(v));
      break;
    case propRec: ChangeSpriteSlice(sl, -2, to_i32(v)); break;
    case propPal:
      // -1 is accepted as well as the palette numbers from 0 up to the limit in the general data.
      if (in_range(v, -1, gen_word(kGenMaxPal))) ChangeSpriteSlice(sl, -2, -1, to_i32(v));
      break;
    case propTrans: set_flag(dat->trans, v); break;
    case propFlipH: set_flag(dat->flipHoriz, v); break;
    case propFlipV: set_flag(dat->flipVert, v); break;
    case propDissolving: set_flag(dat->dissolving, v); break;
    case propDType:
      // A valid type also switches dissolving on, as d_tick does below. A rejected one, such as
      // 18, leaves both the type and the flag alone.
      if (!in_range(v, 0, 17)) break;
      dat->d_type = to_i32(v);
      dat->dissolving = true;
      break;
    case propDTime:
      // Changing the duration does not start a dissolve, unlike the type and the tick.
      if (in_range(v, -1, kMaxDissolveTicks)) dat->d_time = to_i32(v);
      break;
    case propDTick:
      if (!in_range(v, 0, kMaxDissolveTicks)) break;
      dat->d_tick = to_i32(v);
      dat->dissolving = true;
      break;
    case propDBack: set_flag(dat->d_back, v); break;
    default: break;
  }
}

void text_prop(Slice* sl, int index, Reload::Node* node) {
  auto* dat = data_of<TextSliceData>(sl);
  if (!dat) return;
  const int64_t v = int_value(node);
  switch (index) {
    case propCol:
      if (is_color_code(v)) dat->col = to_i32(v);
      break;
    case propBgCol:
      if (is_color_code(v)) dat->bgcol = to_i32(v);
      break;
    // The one text property that takes the node as a string; the integer read above is not used
    // for it.
    case propS: ChangeTextSlice(sl, Reload::GetString(node)); break;
    // Both can change the size of the text, which the slice's size follows, so
    // they go through the setter like the text itself.
    case propOutline: ChangeTextSlice(sl, text_slice_keep_text, -999, v != 0 ? -1 : 0); break;
    // Here -2 fills the outline's place, which otherwise receives only -1 or 0, so setting wrap
    // leaves the outline as it was.
    case propWrap: ChangeTextSlice(sl, text_slice_keep_text, -999, -2, v != 0 ? -1 : 0); break;
    case propRowAlign:
      if (in_range(v, 0, 2)) dat->row_align = static_cast<uint8_t>(v);
      break;
    default: break;
  }
}

void map_prop(Slice* sl, int index, Reload::Node* node) {
  auto* dat = data_of<MapSliceData>(sl);
  if (dat && index >= propBlending && index <= propModB)
    set_drawopts_prop_from_node(index, dat->drawopts, node);
}

void grid_prop(Slice* sl, int index, Reload::Node* node) {
  auto* dat = data_of<GridSliceData>(sl);
  if (!dat) return;
  const int64_t v = int_value(node);
  switch (index) {
    case propRows:
      if (in_range(v, 0, 99)) dat->rows = to_i32(v);
      break;
    case propCols:
      if (in_range(v, 0, 99)) dat->cols = to_i32(v);
      break;
    case propShow: set_flag(dat->show, v); break;
    default: break;
  }
}

void ellipse_prop(Slice* sl, int index, Reload::Node* node) {
  const int64_t v = int_value(node);
  // One check serves both properties, as each is a colour; any other index falls through the two
  // tests below and changes nothing.
  if (!is_color_code(v)) return;
  if (index == propCol) ChangeEllipseSlice(sl, to_i32(v));
  if (index == propBgCol) ChangeEllipseSlice(sl, -999, to_i32(v));
}

void line_prop(Slice* sl, int index, Reload::Node* node) {
  auto* dat = data_of<LineSliceData>(sl);
  const int64_t v = int_value(node);
  if (dat && index == propCol && is_color_code(v)) dat->col = to_i32(v);
}

void scroll_prop(Slice* sl, int index, Reload::Node* node) {
  auto* dat = data_of<ScrollSliceData>(sl);
  if (!dat) return;
  const int64_t v = int_value(node);
  // An unsuitable style is ignored, while a negative depth is raised to 0. Unlike a rectangle's,
  // this style cannot be -1.
  if (index == propStyle && in_range(v, 0, kLastBoxStyle)) dat->style = to_i32(v);
  if (index == propCheckDepth) dat->check_depth = to_i32(std::max<int64_t>(v, 0));
}

void select_prop(Slice* sl, int index, Reload::Node* node) {
  auto* dat = data_of<SelectSliceData>(sl);
  // Only the lower bound is enforced: -3 becomes 0, but a large index is stored without comparing
  // it to the number of children.
  if (dat && index == propIndex) dat->index = to_i32(std::max<int64_t>(int_value(node), 0));
}

void panel_prop(Slice* sl, int index, Reload::Node* node) {
  auto* dat = data_of<PanelSliceData>(sl);
  if (!dat) return;
  const int64_t v = int_value(node);
  switch (index) {
    case propVertical: set_flag(dat->vertical, v); break;
    case propPrimary:
      if (in_range(v, 0, 1)) dat->primary = to_i32(v);
      break;
    case propPercent: {
      // The fraction of the length: anything that rounds to 0 or 1 (halves
      // to even, so 1.5 is out).
      const double f = Reload::GetFloat(node);
      const double rounded = std::nearbyint(f);
      // The unrounded value is stored, so 0.3 stays 0.3; rounding only decides acceptance. NaN
      // equals neither number and is therefore dropped.
      if (rounded == 0.0 || rounded == 1.0) dat->percent = f;
      break;
    }
    case propPixels: dat->pixels = to_i32(std::max<int64_t>(v, 0)); break;
    case propPadding: dat->padding = to_i32(std::max<int64_t>(v, 0)); break;
    default: break;
  }
}

void layout_prop(Slice* sl, int index, Reload::Node* node) {
  auto* dat = data_of<LayoutSliceData>(sl);
  if (!dat) return;
  const int64_t v = int_value(node);
  switch (index) {
    // Both layout paddings keep negative values, whereas a panel's "padding" is raised to at least
    // 0.
    case propPadding: dat->padding0 = to_i32(v); break;
    case propPadding1: dat->padding1 = to_i32(v); break;
    case propDir0:
      if (in_range(v, 0, 3)) dat->dir0 = to_i32(v);
      break;
    case propDir1:
      if (in_range(v, 0, 3)) dat->dir1 = to_i32(v);
      break;
    case propJustified: set_flag(dat->justified, v); break;
    case propLastRowJustified: set_flag(dat->last_row_justified, v); break;
    case propSkipHidden: set_flag(dat->skip_hidden, v); break;
    case propRowAlign:
      if (in_range(v, 0, 2)) dat->row_align = static_cast<uint8_t>(v);
      break;
    case propCellAlign:
      if (in_range(v, 0, 2)) dat->cell_align = static_cast<uint8_t>(v);
      break;
    // A negative breadth is stored as 0 instead of being ignored.
    case propMinBreadth: dat->min_breadth = to_i32(std::max<int64_t>(v, 0)); break;
    default: break;
  }
}

}  // namespace

// The slice must not be null: it is dereferenced at once, and set_slice_prop_from_node has tested
// it before calling. The type is chosen before the index because one name can reach different
// fields: "padding" sets `padding` on a panel but `padding0` on a layout, and "col" goes through a
// setter for a rectangle but straight into the record for a line.
void set_type_slice_prop(Slice* slice, int index, Reload::Node* node) {
  switch (slice->SliceType) {
    case slRectangle: rectangle_prop(slice, index, node); break;
    case slSprite: sprite_prop(slice, index, node); break;
    case slText: text_prop(slice, index, node); break;
    case slMap: map_prop(slice, index, node); break;
    case slGrid: grid_prop(slice, index, node); break;
    case slEllipse: ellipse_prop(slice, index, node); break;
    case slLine: line_prop(slice, index, node); break;
    case slScroll: scroll_prop(slice, index, node); break;
    case slSelect: select_prop(slice, index, node); break;
    case slPanel: panel_prop(slice, index, node); break;
    case slLayout: layout_prop(slice, index, node); break;
    default: break;   // Special and Container slices have no type properties
  }
}
