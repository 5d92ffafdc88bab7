// The default battle UI layer and its template builders. Colours are UI
// colour codes that update_battle_ui swaps by recolouring.
#include <algorithm>
#include <string>

#include "battle/battle_ui.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/class_slice.h"
#include "slices/types/grid_slice.h"
#include "slices/types/layout_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/text_slice.h"

namespace {

// Builds the default slice tree that update_battle_ui later searches and fills. create_battle_ui
// makes a centred layer and hands it to one builder per part; the builders share small helpers for
// text, rectangles and meters. What ties the tree to the per-tick code is its lookup codes, its
// colour codes and the order of children in the Select slices, so a change to one of these must be
// matched there. Info boxes and aiming boxes are built once, as templates to be cloned.
constexpr int32_t kReadyCode = -10, kReadyFullCode = -11, kHPCode = -12, kMPCode = -53;
constexpr int32_t kTextCode = -2, kCaptionCode = -14, kCursorCode = -5, kHoverCode = -7;
constexpr int32_t kFrameFill = -1, kFrameEdge = -15;   // UI "Background" and "Text outline"

// Returning the slice lets a creation call be wrapped and its result used in the same expression.
Slice* with_code(Slice* s, int32_t code) {
  s->Lookup = code;
  return s;
}

Slice* text(Slice* parent, const std::string& s, int32_t colour, int32_t code = 0) {
  TextSliceData dat;
  dat.s = s;
  dat.col = colour;
  dat.outline = -1;
  Slice* t = NewTextSlice(parent, dat);
  UpdateTextSliceLines(t);
  return with_code(t, code);
}

Slice* rect(Slice* parent, int32_t fill, int32_t edge, int32_t border, int32_t code = 0) {
  RectangleSliceData dat;
  dat.bgcol = fill;
  dat.fgcol = edge;
  dat.border = border;
  return with_code(NewRectangleSlice(parent, dat), code);
}

void fill_parent(Slice* s) {
  s->Fill = 1;
  s->FillMode = sliceFillFull;
}

void centre_in_parent(Slice* s) {
  // Alignment and anchor are set together so that the slice's own middle, not its edge, lies on
  // the parent's middle.
  s->AlignHoriz = s->AnchorHoriz = alignCenter;
  s->AlignVert = s->AnchorVert = alignMiddle;
}

// A meter: a framed bar 11 high filling the width, its panel's first pane
// holding the bar in the meter's colour.
Slice* meter(Slice* parent, int32_t code, int32_t panel_code, int32_t colour) {
  Slice* frame = rect(parent, kFrameFill, kFrameEdge, -1, code);
  frame->Fill = 1;
  frame->FillMode = sliceFillHoriz;
  frame->Height = 11;
  // One pixel of padding on each side keeps the frame's edge visible and leaves 9 of the 11 pixels
  // of height for the bar.
  frame->PaddingTop = frame->PaddingLeft = frame->PaddingRight = frame->PaddingBottom = 1;
  PanelSliceData pd;
  // The bar starts full; fill_panel sets the real share on the first tick.
  pd.percent = 1.0;
  Slice* panel = with_code(NewPanelSlice(frame, pd), panel_code);
  fill_parent(panel);
  fill_parent(rect(panel, colour, colour, -2));
  return frame;
}

// A grid of four rows, one per party position, with a template box.
Slice* info_column(Slice* ui, int32_t x, int32_t w) {
  GridSliceData gd;
  gd.rows = 4;
  gd.cols = 1;
  // Both columns carry this same code, so the per-tick loop over hero info areas fills the ready
  // column and the HP column alike.
  Slice* area = with_code(NewGridSlice(ui, gd), SL_BATTLE_HERO_INFO_AREA);
  area->X = x;
  area->Y = 4;
  area->Width = w;
  // Four rows in 40 pixels are 10 each, while a meter is 11 high, so neighbouring frames overlap
  // by one pixel and share an edge line.
  area->Height = 40;
  Slice* templ = with_code(NewSlice(area), SL_BATTLE_HERO_INFO_TEMPLATE);
  templ->Template = 1;
  fill_parent(templ);
  return templ;
}

}  // namespace

void create_ready_info_area(Slice* ui) {
  Slice* templ = info_column(ui, 1, 132);
  // The first colour is provisional: fill_hero_info recolours the bar between this code and
  // kReadyCode.
  meter(templ, SL_BATTLE_READY_METER, SL_BATTLE_READY_METER_PANEL, kReadyFullCode);
  // The lookup code makes the name take part in the recolouring for the hero whose turn it is. The
  // insert code is replaced from the slot's BattleSlot.
  Slice* name = text(templ, "${NAME}", kTextCode, SL_BATTLE_TEXT_SELECTED_PLAYER);
  name->AlignHoriz = name->AnchorHoriz = alignRight;
  name->X = -5;
  name->Y = 1;
}

void create_hero_info_area(Slice* ui) {
  Slice* templ = info_column(ui, 136, 89);
  meter(templ, SL_BATTLE_HP_METER, SL_BATTLE_HP_METER_PANEL, kHPCode);
  // The MP meter: a thin bar along the bottom of the box.
  Slice* bottom = NewLayoutSlice(templ, LayoutSliceData{});
  bottom->Fill = 1;
  bottom->FillMode = sliceFillHoriz;
  bottom->Height = 2;
  bottom->AlignVert = bottom->AnchorVert = alignBottom;
  bottom->PaddingLeft = bottom->PaddingRight = 1;
  Slice* mp = with_code(NewSlice(bottom), SL_BATTLE_MP_METER);
  // The column is 89 wide and the strip pads one pixel on each side, leaving 87.
  mp->Width = 89 - 2;
  mp->Height = 2;
  PanelSliceData pd;
  pd.percent = 1.0;
  Slice* panel = with_code(NewPanelSlice(mp, pd), SL_BATTLE_MP_METER_PANEL);
  fill_parent(panel);
  fill_parent(rect(panel, kMPCode, kMPCode, -2));
  Slice* hp = text(templ, "${HP}/${MAXHP}", kTextCode, SL_BATTLE_TEXT_SELECTED_PLAYER);
  hp->X = 0;
  hp->Y = 1;
  // The grid needs no size or columns here, since set_status_indicator sets them from the number
  // of marks.
  Slice* indicators = with_code(NewGridSlice(templ, GridSliceData{}), SL_BATTLE_INDICATOR_AREA);
  indicators->AlignHoriz = indicators->AnchorHoriz = alignRight;
  indicators->Y = 1;
}

void create_caption_area(Slice* ui) {
  Slice* area = rect(ui, kFrameFill, kFrameEdge, -1, SL_BATTLE_CAPTION_AREA);
  GetRectangleSliceData(area)->translucent = transFuzzy;
  area->Width = 310;
  area->Height = 16;
  area->AlignHoriz = area->AnchorHoriz = alignCenter;
  area->AlignVert = alignBottom;
  area->AnchorVert = alignMiddle;
  // The box's middle sits 14 pixels above the layer's bottom. In a layer 200 high that is 186, so
  // the 16 pixel box covers 178 to 194.
  area->Y = -14;
  // Hidden until a caption is running; the update sets this again every tick.
  area->Visible = 0;
  centre_in_parent(text(area, "${CAPTION}", kCaptionCode));
}

void create_turn_overlay(Slice* ui) {
  Slice* overlay = with_code(NewSlice(ui), SL_BATTLE_PLAYER_TURN_OVERLAY);
  overlay->Visible = 0;
  // bounce_toggles switches between the two arrows below, which differ only by 2 pixels in Y, so
  // the cursor seems to bob.
  Slice* bounce = with_code(NewSelectSlice(overlay, SelectSliceData{}), SL_BATTLE_TOGGLE_BOUNCE);
  bounce->Width = 8;
  bounce->Height = 10;
  bounce->AlignHoriz = bounce->AnchorHoriz = alignCenter;
  bounce->AlignVert = alignTop;
  bounce->AnchorVert = alignMiddle;
  bounce->Y = 5;
  const std::string arrow(1, char(24));
  text(bounce, arrow, kCursorCode)->Y = 0;
  text(bounce, arrow, kCursorCode)->Y = 2;
}

void create_hover_layer(Slice* ui) {
  Slice* layer = with_code(NewSlice(ui), SL_BATTLE_TARG_HOVER_LAYER);
  fill_parent(layer);
  Slice* templ = with_code(NewSlice(layer), SL_BATTLE_TARG_HOVER_TEMPLATE);
  templ->Template = 1;
  // The cursor gets its place inside the box from the combatant's cursor position, and what hangs
  // below it moves along.
  Slice* cursor = with_code(NewSlice(templ), SL_BATTLE_TARG_HOVER_CURSOR);
  Slice* select = with_code(NewSelectSlice(cursor, SelectSliceData{}), SL_BATTLE_TARG_HOVER_SELECT);
  select->Width = 8;
  select->Height = 10;
  select->Y = 4;
  select->ClampToScreen = 1;
  // The order matters: fill_hover_box picks child 0, this X, for a combatant that cannot be
  // targeted and child 1, the arrow, for one that can.
  text(select, "X", kHoverCode);
  text(select, std::string(1, char(24)), kHoverCode);
}

void create_targetting_layer(Slice* ui) {
  Slice* layer = with_code(NewSlice(ui), SL_BATTLE_TARGETTING_LAYER);
  fill_parent(layer);
  Slice* templ = with_code(NewSlice(layer), SL_BATTLE_TARGETTING_TEMPLATE);
  templ->Template = 1;
  Slice* cursor = with_code(NewSlice(templ), SL_BATTLE_TARGETTING_CURSOR);
  Slice* arrow = text(cursor, std::string(1, char(24)), kCursorCode);
  arrow->Y = 4;
  arrow->ClampToScreen = 1;
  // Each clone is filled from its own slot, so every marked target shows its own name.
  Slice* name = text(cursor, "${NAME}", kCursorCode);
  name->X = -3;
  name->Y = -6;
  name->ClampToScreen = 1;
}

void create_battle_ui(Slice* root) {
  Slice* ui = with_code(NewSlice(root), SL_BATTLE_UI_LAYER);
  const XYPair base = battle_base_resolution();
  // The layer is at most 320 by 200 and shrinks with a smaller battle resolution; on a larger one
  // it stays centred at that size.
  ui->Width = std::min(base.x, 320);
  ui->Height = std::min(base.y, 200);
  centre_in_parent(ui);
  create_ready_info_area(ui);
  create_hero_info_area(ui);
  create_caption_area(ui);
  create_turn_overlay(ui);
  // The menu slice starts without a menu; show_menu_area points it at the acting hero's menu.
  with_code(NewClassSlice(ui, new MenuDefSlice), SL_BATTLE_MENU_AREA);
  create_hover_layer(ui);
  create_targetting_layer(ui);
  with_code(NewSlice(ui), SL_BATTLE_SUBMENU_AREA);
}
