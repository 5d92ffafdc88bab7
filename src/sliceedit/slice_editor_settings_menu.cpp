// The slice editor's settings and tools menu (F8, or the settings row).
#include <string>

#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/shared_misc.h"
#include "game/static_tables.h"
#include "sliceedit/lookup_browser.h"
#include "sliceedit/modular_menu.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_files.h"
#include "sliceedit/slice_editor_menus.h"
#include "sliceedit/slice_editor_settings.h"
#include "sliceedit/slice_editor_tools.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"

namespace {

const char* const hide_mode_names[4] = {"Show menu and slices", "Hide menu background", "Hide slices",
                                        "Hide menu"};

std::string yn(int flag) { return yes_or_no_text(flag, "YES", "NO"); }

// Returns a reference straight into gen, first growing it with zeros to 234 entries so that index
// 233 exists; a list of 200 entries gains 34. A later resize of gen may move its storage, so
// callers use the reference at once and don't keep it.
int32_t& blend_algorithm() {
  if (gen.size() <= 233) gen.resize(234, 0);
  return gen[233];
}

}  // namespace

std::string hide_mode_caption(int32_t mode) {
  if (mode >= 0 && mode <= 3) return hide_mode_names[mode];
  return "Invalid value " + std::to_string(mode);
}

// The first argument of add_item is the number that each_tick switches on, so an item added here
// needs a matching case there. The numbers need not follow the order on screen, but they must stay
// distinct.
void SliceEditSettingsMenu::update() {
  Slice* cur = slice_editor_cursor_slice(editor);
  add_item(0, 0, "[Close]");
  if (cur) {
    add_header("Selected slice:");
    add_item(1, 0, "Visible: " + yn(cur->Visible) + " (V)");
    // Without children there is nothing to collapse, so the row is left out and the cursor can't
    // reach case 2 for such a slice.
    if (cur->NumChildren > 0)
      add_item(2, 0, "Collapse (hide) children: " + yn(cur->EditorHideChildren) + (limited ? "" : " (H)"));
    add_item(3, 0, "Reset position & alignment (Z)");
    add_item(4, 0, "Focus view on the slice (F)");
  }
  add_spacer();
  add_item(20, 0, "Edit lookup codes");
  if (!limited) add_item(10, 0, "Export collection (F2)");
  add_header("Editor Settings");
  if (!limited) {
    add_item(7, 0, "Show positions: " + yn(editor.show_positions));
    add_item(8, 0, "Show sizes: " + yn(editor.show_sizes));
    add_item(21, 0, "Always show type names: " + yn(editor.show_typenames));
  }
  add_item(11, 0, hide_mode_caption(editor.hide_mode) + " (F4)");
  add_item(12, 0, "Show root slice: " + yn(editor.show_root) + " (F5)");
  add_item(13, 0, "Shift viewport... (F6)");
  add_item(14, 0, "Show ants: " + yn(editor.show_ants) + " (F7)");
  add_item(19, 0, "Show template slices: " + yn(show_templates) + " (F10)");
  const bool deep = with_32bit_vpages();
  add_item(17, 0, std::string("Switch to ") + (deep ? "8" : "24") + "-bit color mode (Shft/Ctrl-F3)");
  if (!deep) {
    // The stored value can be outside the caption table, so the range is tested before the lookup;
    // a 7 shows as "Invalid value 7" instead of indexing past the three known algorithms.
    const int32_t algo = blend_algorithm();
    add_item(18, 0, "Blend algorithm: " +
                        (algo >= 0 && algo <= 2 ? DitherCaptions.at(algo)
                                                : "Invalid value " + std::to_string(algo)) +
                        " (Shft/Ctrl-F5)");
  }
}

void SliceEditSettingsMenu::each_tick() {
  // Guards the itemtypes lookup below, since the cursor may stand on no row, for example at -1.
  if (state.pt < 0 || state.pt >= static_cast<int32_t>(itemtypes.size())) return;
  const bool activated = slice_editor_enter_or_click(state);
  Slice* cur = slice_editor_cursor_slice(editor);
  bool changed = false;
  switch (itemtypes[state.pt]) {
    case 0:
      if (activated) want_close = -1;
      break;
    case 1:
      if (cur) changed = byte_boolgrabber(cur->Visible, state);
      break;
    case 2:
      if (cur) changed = byte_boolgrabber(cur->EditorHideChildren, state);
      break;
    case 3:
      // Clears the fill together with the offsets, alignments and anchors, and leaves the width
      // and height as they are. The cursor slice can be null, so it is tested along with the
      // activation.
      if (activated && cur) {
        cur->Fill = 0;
        cur->FillMode = 0;
        cur->X = cur->Y = 0;
        cur->AlignHoriz = cur->AlignVert = cur->AnchorHoriz = cur->AnchorVert = 0;
        want_close = -1;
      }
      break;
    case 4:
      if (activated && cur) {
        slice_editor_focus_view(editor, root);
        want_close = -1;
      }
      break;
    case 20:
      if (activated) {
        lookup_code_browser(editor, nullptr, editor.lookup_names, 0);
        // The browser is handed the lookup names to edit, so the captions are rebuilt when it
        // returns, whether or not a name changed.
        changed = true;
      }
      break;
    case 10:
      if (activated) slice_editor_export(editor, root);
      break;
    case 7: changed = boolgrabber(editor.show_positions, state); break;
    case 8: changed = boolgrabber(editor.show_sizes, state); break;
    case 21: changed = boolgrabber(editor.show_typenames, state); break;
    // The range 0 to 3 matches the four entries of hide_mode_names, so a mode picked here has a
    // caption.
    case 11: changed = int_value_grabber(editor.hide_mode, 0, 3); break;
    case 12: changed = boolgrabber(editor.show_root, state); break;
    case 13:
      if (activated && editor.editor_root) {
        // Panning works by changing X and Y of editor_root itself, which is why that root must
        // exist. The null second pair means that Ctrl has nothing to switch to in the mover.
        slice_editor_drag_xy(slice_position_fields(editor.editor_root), nullptr, editor.editor_root,
                             root, editor.show_ants, "", "sliceedit_xy_viewport");
      }
      break;
    case 14: changed = boolgrabber(editor.show_ants, state); break;
    case 19: changed = byte_boolgrabber(show_templates, state); break;
    case 17:
      if (activated) {
        toggle_32bit_color();
        changed = true;
      }
      break;
    case 18: changed = int_value_grabber(blend_algorithm(), 0, 2); break;
    default: break;
  }
  // Captions carry the current values as text, so a changed value shows up once the menu is
  // rebuilt.
  if (changed) state.need_update = -1;
}

// The menu keeps references to the state and to the caller's root pointer, so edits land directly
// in them and there is nothing to copy back. The settings are saved once, after the loop ends,
// however it was left.
void slice_editor_settings_menu(SliceEditState& state, Slice*& root, bool limited) {
  SliceEditSettingsMenu menu(state, root, limited);
  menu.event_loop();
  slice_editor_save_settings(state);
}
