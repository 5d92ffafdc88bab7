// The tree of "thingbrowser.slice". The default-collections generator writes
// it into the program's built-in files; the browser finds it through the
// data folders, so an installed copy may restyle it.
#include "sliceedit/thing_browser.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/grid_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/text_slice.h"

namespace {

// Builds a full-screen slice tree in code and returns its root, which has no parent, so it belongs
// to the caller. Two helpers make captions and planks. Under the root come, in order, a backdrop,
// a 22-pixel strip of planks and a mode caption, a padded body holding a scrolled grid, and two
// captions at the bottom edge. Lookup codes mark the parts that other code has to find and fill.
constexpr int32_t kUiBackground = -1, kUiMenuItem = -2, kUiDisabled = -4, kUiText = -14;

// fixed_plank reads the caption's Width straight after this call, so the text lines are worked out
// here instead of at a later refresh.
Slice* label(Slice* parent, const std::string& text, int32_t col) {
  TextSliceData td;
  td.s = text;
  td.col = col;
  Slice* t = NewTextSlice(parent, td);
  UpdateTextSliceLines(t);
  return t;
}

// A fixed plank: a box for highlighting and a caption.
Slice* fixed_plank(Slice* parent, int32_t code, const std::string& text, int32_t x) {
  Slice* plank = NewSlice(parent);
  plank->Lookup = code;
  plank->X = x;
  RectangleSliceData rd;
  rd.border = -2;
  Slice* box = NewRectangleSlice(plank, rd);
  box->Lookup = SL_PLANK_MENU_SELECTABLE;
  box->Fill = 1;
  // The box starts hidden, so a fresh plank shows its caption only.
  box->Visible = 0;
  Slice* t = label(plank, text, kUiMenuItem);
  t->Lookup = SL_PLANK_MENU_SELECTABLE;
  // The plank follows its caption, so the caption must exist first: a text 40 wide gives a plank
  // 45 wide.
  plank->Width = t->Width + 5;
  plank->Height = 10;
  return plank;
}

}  // namespace

Slice* thingbrowser_screen() {
  Slice* top = NewSlice(nullptr);
  top->Fill = 1;
  top->FillMode = sliceFillFull;
  RectangleSliceData bg;
  bg.bgcol = kUiBackground;
  bg.fgcol = kUiBackground;
  bg.border = -2;
  Slice* back = NewRectangleSlice(top, bg);
  back->Fill = 1;

  Slice* noscroll = NewSlice(top);
  noscroll->Lookup = SL_EDITOR_THINGBROWSER_NOSCROLL_AREA;
  noscroll->Fill = 1;
  noscroll->FillMode = sliceFillHoriz;
  noscroll->Height = 22;
  fixed_plank(noscroll, SL_EDITOR_THINGBROWSER_BACK_HOLDER, "Back", 2);
  fixed_plank(noscroll, SL_EDITOR_THINGBROWSER_FILTER_HOLDER, "Find/Filter", 46);
  Slice* add = fixed_plank(noscroll, SL_EDITOR_THINGBROWSER_NEW_HOLDER, "Add new", 0);
  // Aligning and anchoring right with X 0 keeps the plank's right edge on the strip's right edge,
  // however wide the caption is.
  add->AlignHoriz = add->AnchorHoriz = alignRight;
  Slice* mode = label(noscroll, "Browsing", kUiText);
  mode->Lookup = SL_EDITOR_THINGBROWSER_MODE_INDICATOR;
  mode->X = 2;
  mode->Y = 11;

  Slice* body = NewSlice(top);
  body->Fill = 1;
  // Equals the Height of the strip above; change both together, or the list slides under the
  // planks or leaves a gap.
  body->PaddingTop = 22;
  body->PaddingBottom = 10;
  Slice* scroll = NewScrollSlice(body, ScrollSliceData{});
  scroll->Fill = 1;
  GridSliceData gd;
  Slice* list = NewGridSlice(scroll, gd);
  list->Lookup = SL_EDITOR_THINGBROWSER_THINGLIST;
  list->Fill = 1;
  list->FillMode = sliceFillHoriz;
  list->PaddingRight = 6;
  // Carries the same code as the plank in the strip, so a lookup by that code can meet two slices.
  fixed_plank(list, SL_EDITOR_THINGBROWSER_NEW_HOLDER, "Add new", 0);

  Slice* filter = label(top, "", kUiDisabled);
  filter->Lookup = SL_EDITOR_THINGBROWSER_FILTER_TEXT;
  filter->AlignVert = filter->AnchorVert = alignBottom;
  filter->X = 2;
  Slice* query = label(top, "", kUiText);
  query->Lookup = SL_EDITOR_THINGBROWSER_TYPE_QUERY;
  query->AlignVert = query->AnchorVert = alignBottom;
  query->AlignHoriz = query->AnchorHoriz = alignRight;
  return top;
}
