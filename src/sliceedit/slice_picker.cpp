/*
 * Lists the slices under a clicked point in a popup and lets the user choose one. Opening and
 * rebuilding both go through fill_rows, which keeps slices, captions and disabled flags as
 * parallel lists indexed by the menu cursor. The anchor is stored relative to the root's screen
 * position, so the root's position must be current when the popup is rebuilt or drawn. The rows
 * hold plain slice pointers, so they have to be rebuilt after a slice in them is deleted.
 */
#include "sliceedit/slice_picker.h"

#include <algorithm>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "gfx/colormatch.h"
#include "gfx/primitives.h"
#include "menus/list_menus.h"
#include "menus/menu_state.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"

namespace {

void fill_rows(SliceEditState& state, Slice* root, XYPair point, Slice* keep) {
  SlicePicker& p = state.picker;
  // Invisible slices are asked for as well; they get a disabled flag below instead of being left
  // out.
  p.slices = slices_at_point(root, point, false);
  p.captions.clear();
  p.disabled.clear();
  for (Slice* s : p.slices) {
    int depth = 0;
    // Counts just the ancestors that are in the list themselves. If a slice's parent lies outside
    // the point but its grandparent is listed, it is indented by one.
    for (Slice* up = s->Parent; up; up = up->Parent)
      if (std::find(p.slices.begin(), p.slices.end(), up) != p.slices.end()) ++depth;
    p.captions.push_back(std::string(depth, ' ') + slice_caption(state, root, s));
    p.disabled.push_back(SliceIsInvisible(s) ? -1 : 0);
  }
  p.state = MenuState{};
  p.state.last = static_cast<int32_t>(p.slices.size()) - 1;
  // The size is one less than the number of rows shown, like last: 3 slices give 2, and 30 slices
  // give 20, which is 21 rows.
  p.state.size = std::min<int32_t>(p.state.last, 20);
  // The slice to keep is compared by address and not read. If it is null or no longer listed, the
  // cursor stays at the default of a new MenuState.
  for (size_t i = 0; i < p.slices.size(); ++i)
    if (p.slices[i] == keep) p.state.pt = static_cast<int32_t>(i);
  correct_menu_state(p.state);
}

}  // namespace

void slice_picker_open(SliceEditState& state, Slice* root, XYPair point) {
  fill_rows(state, root, point, state.hovered);
  // Nothing under the point leaves the popup as it was. A null root also ends here, since it
  // yields no slices, before its position is read.
  if (state.picker.slices.empty()) return;
  // A click at x 150 with the root at 30 is stored as 120; once the root has moved to 50, the
  // popup is drawn at 170.
  state.picker.anchor = XYPair{point.x - root->ScreenX, point.y - root->ScreenY};
  // The click that opens the popup would otherwise be taken as a choice in its first tick.
  state.picker.skip_input = -1;
  state.popup = 2;
}

void slice_picker_close(SliceEditState& state) {
  state.popup = 0;
  state.picker.slices.clear();
  state.picker.captions.clear();
}

void slice_picker_rebuild(SliceEditState& state, Slice* root) {
  const int32_t pt = state.picker.state.pt;
  Slice* keep = pt >= 0 && pt < static_cast<int32_t>(state.picker.slices.size())
                    ? state.picker.slices[pt]
                    : nullptr;
  fill_rows(state, root,
            XYPair{state.picker.anchor.x + root->ScreenX, state.picker.anchor.y + root->ScreenY}, keep);
  if (state.picker.slices.empty()) slice_picker_close(state);
}

Slice* slice_picker_tick(SliceEditState& state) {
  SlicePicker& p = state.picker;
  if (p.skip_input) {
    p.skip_input = 0;
  } else {
    handle_menu_cursor(p.state, -2, -3);
    handle_menu_mouse(p.state);
    const MouseInfo* mouse = readmousestate();
    if (keyval(-9) > 1 || enter_space_or_use() || (mouse && mouse->clicks)) {
      // Picked up before closing, because closing empties the list.
      Slice* chosen = p.state.pt >= 0 && p.state.pt < static_cast<int32_t>(p.slices.size())
                          ? p.slices[p.state.pt]
                          : nullptr;
      slice_picker_close(state);
      return chosen;
    }
  }
  if (p.state.pt >= 0 && p.state.pt < static_cast<int32_t>(p.slices.size())) return p.slices[p.state.pt];
  return nullptr;
}

void slice_picker_draw(SliceEditState& state, Slice* root, int page) {
  SlicePicker& p = state.picker;
  if (!state.popup || p.slices.empty()) return;
  const int x = p.anchor.x + (root ? root->ScreenX : 0), y = p.anchor.y + (root ? root->ScreenY : 0);
  // Three rows have last 2, so the box is 3 * 10 + 4 = 34 pixels high; long lists are capped by
  // size.
  const int h = (std::min<int32_t>(p.state.last, p.state.size) + 1) * 10 + 4;
  rectangle(x + 2, y + 2, 200, h, 0, page);
  rectangle(x, y, 200, h, nearest_master_color(50, 50, 70), page);
  std::vector<BasicMenuItem> items;
  for (size_t i = 0; i < p.captions.size(); ++i) {
    BasicMenuItem item;
    item.text = p.captions[i];
    item.disabled = p.disabled[i];
    if (p.disabled[i]) item.disabled_col = -1 - 5;
    items.push_back(item);
  }
  MenuOptions opts;
  opts.edged = -1;
  standardmenu(items, p.state, x + 2, y + 2, page, opts);
}
