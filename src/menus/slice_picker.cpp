// The slice picker pop-up: a code-built menu of the slices at a point,
// indented by their nesting in the list.
#include "menus/slice_picker.h"

#include <algorithm>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/colormatch.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "menus/box_border.h"
#include "menus/menu_draw.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "menus/plank_menus.h"
#include "slices/slice.h"

namespace {

// Index into uilook for the colour of rows whose slice is not visible.
constexpr int kUiSelectedDisabled = 5;
// A drag of this many pixels is the author moving things, not choosing.
constexpr int kDragDistance = 3;

// Each row carries its slice as an integer in data. A row outside the list gives null, which
// covers an empty menu and the cursor value 999 set on opening.
Slice* slice_of_row(const SlicePickerMenu& picker, int32_t row) {
  if (row < 0 || row >= int32_t(picker.menu.items.size())) return nullptr;
  return reinterpret_cast<Slice*>(picker.menu.items[size_t(row)]->data);
}

}  // namespace

// Mode 2 is the value open_slice_picker sets. It is reset only if still in place, so closing does
// not disturb another mode the editor has since entered.
void close_slice_picker(SlicePickerMenu& picker, SlicePickerEditor& editor) {
  clear_menudef(picker.menu);
  picker.state.hover = -1;
  picker.state.active = 0;
  if (editor.mode && *editor.mode == 2) *editor.mode = 0;
}

void build_slice_picker_items(SlicePickerMenu& picker, SlicePickerEditor& editor, Slice* root,
                              Slice* preselect) {
  // Without a given slice, the one under the cursor is remembered before the rows are cleared. It
  // is only compared with the new slices and not read through, so it may have been deleted in the
  // meantime.
  if (!preselect) preselect = slice_of_row(picker, picker.state.pt);
  picker.menu.item_list.clear();
  rebuild_menu_item_array(picker.menu);
  std::vector<Slice*> found;
  if (root && editor.slices_at_point) {
    // The click is stored relative to the root, so the same spot is searched after the root moves:
    // a click at x 50 with the root at 10 stores 40, and with the root now at 25 the search is at
    // 65.
    const XYPair point{picker.click_offset.x + root->ScreenX,
                       picker.click_offset.y + root->ScreenY};
    found = editor.slices_at_point(root, point);
  }
  for (Slice* slice : found) {
    int32_t depth = 0;
    // Searches backwards for the nearest earlier row that is an ancestor and indents one step
    // more. This needs parents to come before their children in the found list; a slice with no
    // ancestor above it gets depth 0.
    for (int i = int(picker.menu.items.size()) - 1; i >= 0; --i) {
      const MenuDefItem& earlier = *picker.menu.items[size_t(i)];
      if (IsAncestor(slice, reinterpret_cast<Slice*>(earlier.data))) {
        depth = earlier.subtype + 1;
        break;
      }
    }
    const std::string caption =
        std::string(size_t(depth), ' ') + (editor.describe ? editor.describe(root, slice) : "");
    const int index = append_menudef_item(picker.menu, caption, 0, 0, 0);
    MenuDefItem& item = *picker.menu.items[size_t(index)];
    // A hidden slice is only shown in the disabled colour; it can still be picked, because
    // slice_of_row does not look at this flag.
    item.disabled = slice->Visible ? 0 : -1;
    item.disabled_col = uilook[kUiSelectedDisabled];
    item.data = reinterpret_cast<intptr_t>(slice);
    item.subtype = depth;
    if (slice == preselect) picker.state.pt = index;
  }
  // With nothing at the point there is nothing to pick, so the picker closes itself.
  if (found.empty()) close_slice_picker(picker, editor);
}

void refresh_slice_picker(SlicePickerMenu& picker, SlicePickerEditor& editor, Slice* root) {
  if (picker.state.active) build_slice_picker_items(picker, editor, root, nullptr);
}

void open_slice_picker(SlicePickerMenu& picker, SlicePickerEditor& editor, Slice* root,
                       Slice* preselect) {
  picker.state.active = -1;
  picker.state.pt = 999;   // past any item: only preselect places the cursor
  const MouseInfo* mouse = readmousestate();
  const XYPair at = mouse ? XYPair{mouse->x, mouse->y} : XYPair{};
  picker.click_offset = root ? XYPair{at.x - root->ScreenX, at.y - root->ScreenY} : at;
  build_slice_picker_items(picker, editor, root, preselect);
  // The build has already closed the picker when it found no slices, so the editor's mode must not
  // be set to 2.
  if (picker.menu.items.empty()) return;
  // Kept across position_list_menudef and put back, so positioning the list cannot change which
  // row is selected.
  const int32_t pt = picker.state.pt;
  position_list_menudef(picker.menu, picker.state, at, false, true);
  picker.state.pt = pt;
  picker.menu.no_box = -1;
  refresh_menu_captions(picker.menu);
  // This first positioning only provides the menu's size, which the placement beside the pointer
  // depends on; the second call below applies the resulting offset.
  position_menu(picker.state, picker.menu, vpage);
  // The place beside the pointer comes as a relative code clamped to the
  // screen; the menu's offset is added as plain pixels, so it is resolved
  // against the page here.
  const XYPair box{picker.menu.rect.wide + 4, picker.menu.rect.high + 4};
  picker.menu.offset =
      resolve_rel_pos(popup_position_near_mouse(box.w, box.h), get_resolution(), box);
  position_menu(picker.state, picker.menu, vpage);
  // Makes the next slice_picker_keys call skip its input, so the click that opened the picker does
  // not act on it as well.
  picker.just_opened = true;
  if (editor.mode) *editor.mode = 2;
}

// Returns the slice under the cursor on every call, not only on a confirmation. Null means the
// picker is closed or the cursor is on no row.
Slice* slice_picker_keys(SlicePickerMenu& picker, SlicePickerEditor& editor) {
  if (!picker.state.active) return nullptr;
  if (picker.just_opened) {
    picker.just_opened = false;
  } else {
    const MouseInfo* mouse = readmousestate();
    // The release that ends a drag is kept from default_modal_keys, so moving things does not
    // count as a click in the picker.
    const bool drag_release = mouse && mouse->release && mouse->drag_dist >= kDragDistance;
    if (!drag_release) {
      default_modal_keys(picker.state, 0);
      if (!picker.state.active) {
        close_slice_picker(picker, editor);
        return nullptr;
      }
      // The row under the pointer is taken only when the mouse has moved; otherwise a resting
      // pointer would undo each cursor move made with the keys.
      if (mouse && mouse->moved && picker.state.hover >= picker.state.first &&
          picker.state.hover < int32_t(picker.menu.items.size()))
        picker.state.pt = picker.state.hover;
    }
  }
  return slice_of_row(picker, picker.state.pt);
}

void draw_slice_picker(SlicePickerMenu& picker, int page) {
  if (!picker.state.active || picker.menu.items.empty()) return;
  // Positioned again for the page being drawn, because the outline and fill below read the
  // rectangle before draw_menu runs.
  position_menu(picker.state, picker.menu, page);
  const RectType& r = picker.menu.rect;
  // Drawn first and shifted by 2, so the filled box covers its upper left part and the rest shows
  // along the lower right like a shadow.
  draw_thick_rect_outline(r.x + 2, r.y + 2, r.wide, r.high,
                          nearest_palette_colour(master_palette, 0, 0, 0), 2, page);
  rectangle(r.x, r.y, r.wide, r.high, nearest_palette_colour(master_palette, 50, 50, 70), page);
  draw_menu(picker.menu, picker.state, page);
}
