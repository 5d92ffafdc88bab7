// What the slice editor draws each tick: the view, the ants, the rows with
// their icons, the tool bar, the hint line, the popup and the tooltip.
#include <string>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"

namespace {

constexpr int kUiMenuItem = 1, kUiText = 13;
constexpr int kMouseRight = 2;

}  // namespace

// Move and Resize are offered only when the cursor row has a slice, since they act on one. The
// chosen tool's numbers follow: with Move on a slice at X 12, Y -4 the bar ends in "  Pos=12,-4".
std::string slice_editor_toolbar_text(SliceEditState& state) {
  Slice* cur = slice_editor_cursor_slice(state);
  std::string text = tool_button_caption("`P`ick", state.tool == toolPick);
  if (cur) {
    text += tool_button_caption("`M`ove", state.tool == toolMove);
    text += tool_button_caption("`R`esize", state.tool == toolResize);
  }
  text += tool_button_caption("Pa`n`", state.tool == toolPan);
  if (cur && state.tool == toolMove)
    text += "  Pos=" + std::to_string(cur->X) + "," + std::to_string(cur->Y);
  if (cur && state.tool == toolResize) {
    text += "  Size=" + std::to_string(cur->Width) + "," + std::to_string(cur->Height);
    if (!SliceResizable(cur)) text += "  Not resizable";
  }
  return ticks_to_key_markup(text);
}

// Three cases: no slice under the cursor, the Pick tool, and the other tools, where SHIFT means
// speed instead of reordering. The closing part about walking the tree suits all three.
std::string slice_editor_hint_text(SliceEditState& state) {
  std::string text;
  if (!slice_editor_cursor_slice(state)) {
    text = "`+` add slice";
  } else if (state.tool == toolPick) {
    text = "`+` add slice. SHIFT\x1b\x1c\x1d\x1a to reorder";
  } else {
    text = "`+` add slice. SHIFT for speed. ALT\x1c\x1d select";
  }
  text += ". CTRL\x1b\x1c\x1d\x1a walk tree. R-click select";
  return ticks_to_key_markup(text);
}

// Later calls paint over earlier ones, so the order is the layering: view, ants, rows and bars,
// then popup or tooltip on top. Besides drawing, it may change the menu's hover.
void slice_editor_draw(SliceEditState& state, [[maybe_unused]] Slice* root, int page) {
  Frame* f = vpage_frame(page);
  const int pw = f ? f->w : get_resolution().w, ph = f ? f->h : get_resolution().h;
  int32_t ticks = get_tickcount();
  drawhighlightbox(page, -2, ticks, 0, 0, pw, ph);
  // While the mouse is off the rows, hover is set one before the first row. With first at 0 that
  // gives -1, which the range test for the ants below rejects.
  if (state.mouse_zone != 0) state.state.hover = state.state.first - 1;
  // A hide_mode of 2 leaves out the view, 3 leaves out the rows and both text lines, and 1 keeps
  // those but drops their backdrop. The ants depend on show_ants alone.
  if (state.hide_mode != 2) {
    DrawSlice(state.editor_root, page);
    if (state.popup) {
      const MenuDef& menu = state.picker.menu;
      const int32_t pt = state.picker.state.pt;
      // The picker's list may be empty or its cursor out of range, so pt is checked before it is
      // used as an index.
      if (pt >= 0 && pt < static_cast<int32_t>(menu.items.size()))
        DrawSliceRecurse(reinterpret_cast<Slice*>(menu.items[size_t(pt)]->data), page);
    }
  }
  if (state.show_ants) {
    draw_slice_ants(slice_editor_cursor_slice(state), page);
    const int32_t hover = state.state.hover;
    if (hover >= 0 && hover < static_cast<int32_t>(state.lines.size()))
      draw_slice_ants(state.lines[hover].slice, page);
    const MouseInfo* mouse = readmousestate();
    const bool dragging = mouse && mouse->drag_dist >= 3 && mouse->dragging;
    // The hovered slice is outlined for the Pick tool, or for any tool while the right button is
    // held. A drag that has reached a drag_dist of 3 suppresses it.
    if (!dragging && (state.tool == toolPick || (mouse && (mouse->buttons & kMouseRight))))
      draw_slice_ants(state.hovered, page);
  }
  if (state.hide_mode != 3) {
    const bool backdrop = state.hide_mode != 1;
    slice_editor_draw_rows(state, page, backdrop);
    const std::string bar = slice_editor_toolbar_text(state);
    // On a page 200 pixels high the tool bar sits at y 180 and the hint line at 190. The hint is
    // left out while the popup is open.
    draw_text_on_box(bar, 8, ph - 11 - 9, uilook[kUiMenuItem], page, backdrop);
    if (!state.popup)
      draw_text_on_box(slice_editor_hint_text(state), 8, ph - 1 - 9, uilook[kUiMenuItem], page,
                       backdrop);
  }
  if (state.popup) {
    draw_slice_picker(state.picker, page);
  } else if (!state.tooltip.empty()) {
    const MouseInfo* mouse = readmousestate();
    // Without mouse data the position counts as 0,0, so the tooltip lands at 10,10.
    const int mx = mouse ? mouse->x : 0, my = mouse ? mouse->y : 0;
    draw_text_on_box(state.tooltip, mx + 10, my + 10, uilook[kUiText], page, true);
  }
}
