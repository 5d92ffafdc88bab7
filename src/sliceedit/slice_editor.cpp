// The slice editor's entry point, its record and the loop with its keys and
// tools. The rows are built in slice_tree_rows.cpp, the drawing is in
// slice_editor_draw.cpp.
#include "sliceedit/slice_editor.h"

#include <algorithm>

#include "backends/keyqueries.h"
#include "backends/textinput.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/xypair.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/paths.h"
#include "core/shared_misc.h"
#include "game/commandline.h"
#include "game/needs_debug.h"
#include "game/static_tables.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/vpages.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor_files.h"
#include "sliceedit/slice_editor_menus.h"
#include "sliceedit/slice_editor_tools.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/select_slice.h"
#include "storage/folders.h"
#include "storage/settings.h"

// The types offered when a slice is added. slice_editor_begin fills it anew for each session, so
// changes do not carry over.
std::vector<int32_t> offered_slice_types;
// Where the editor's own root slice stood when the last session that was not in place ended.
// create_editor_root_slice starts from it, so the view returns to the same spot.
XYPair editor_view_origin;

namespace {

constexpr int kShift = 97, kCtrl = 29, kAlt = 119;
constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
              kF10 = 68;
constexpr int kF = 33, kZ = 44, kV = 47, kH = 35, kMinus = 12, kM = 50, kP = 25, kR = 19, kN = 49;
constexpr int kEquals = 13, kNumpadPlus = 78, kDelete = 83;
constexpr int kMouseLeft = 1, kMouseRight = 2;
// A button released after a drag shorter than this still counts as a click.
constexpr int kClickDrag = 3;

// The key tests read different bits of keyval. A value of 1 is held but not pressed, 2 is pressed
// but not a new press, and 5 satisfies all three tests. Toggles that must not run on with a held
// key use new_press.
bool held(int sc) { return keyval(sc) & 1; }
bool pressed(int sc) { return keyval(sc) > 1; }
bool new_press(int sc) { return keyval(sc) & 4; }

// The arrow keys (by step) and a drag with one of buttons change the two
// fields as one pair; true when they changed.
bool xy_keys_and_drag(int32_t& x, int32_t& y, int step, int buttons) {
  // The input function works on a pair, so the two fields are copied in and written back. This
  // lets position and size fields share the helper.
  XYPair pair{x, y};
  const bool moved = xypair_nudge_by_input(pair, step, buttons);
  x = pair.x;
  y = pair.y;
  return moved;
}

// Size is left alone: this clears the fill settings, the offset and the alignment.
void reset_position(Slice* s) {
  s->Fill = 0;
  s->FillMode = 0;
  s->X = 0;
  s->Y = 0;
  s->AlignHoriz = s->AlignVert = s->AnchorHoriz = s->AnchorVert = 0;
}

// Only marks the rows as stale. slice_editor_tick rebuilds them at its end, and until then its
// pending() test holds back the steps that rely on them.
void rebuild(SliceEditState& state) { state.state.need_update = -1; }

// What the popup of the Pick tool reads of this editor: its popup word,
// the slices under a point and their captions in the tree menu.
SlicePickerEditor picker_editor(SliceEditState& state) {
  // The result points into state and its caption function captures state by reference, so it must
  // not outlive state. The picker reads and changes state.popup through the mode pointer.
  SlicePickerEditor editor;
  editor.mode = &state.popup;
  editor.slices_at_point = [](Slice* root, XYPair point) {
    return slices_at_point(root, point, false);
  };
  editor.describe = [&state](Slice* root, Slice* slice) { return slice_caption(state, root, slice); };
  return editor;
}

void close_picker(SliceEditState& state) {
  SlicePickerEditor editor = picker_editor(state);
  close_slice_picker(state.picker, editor);
}

}  // namespace

// slice_editor_end frees the icons as well, so slice_editor_free_icons has to accept a second call
// for the same state.
SliceEditState::~SliceEditState() { slice_editor_free_icons(*this); }

// Axis 1 is horizontal and any other number is taken as vertical. With sliceFillVert the result is
// false for axis 1 and true for the other; a slice that does not fill gives false for both.
bool slice_editor_axis_flag(const Slice* slice, int axis) {
  if (!slice || !slice->Fill) return false;
  return axis == 1 ? slice->FillMode != sliceFillVert : slice->FillMode != sliceFillHoriz;
}

// A checkpoint is written when the tick count happens to be a multiple of the setting, so with 100
// it needs a frame at tick 200, 300 and so on. The test for a positive value also prevents a
// division by zero.
void slice_editor_autosnap() {
  if (cmdline.autosnap > 0 && get_tickcount() % cmdline.autosnap == 0) write_checkpoint();
}

bool slice_editor_enter_or_click(MenuState& state) {
  return enter_space_or_use() || menu_click_on_cursor(state);
}

// The list is replaced, not extended, so repeated sessions do not pile up extra slLayout entries.
void reset_editable_slice_types(bool privileged) {
  offered_slice_types.assign(editable_slice_types.begin(), editable_slice_types.end());
  if (privileged) offered_slice_types.push_back(slLayout);
}

// Makes the rectangle that holds the edited tree. The caller owns it and must delete it, as
// edit_slice_tree does.
Slice* create_editor_root_slice(bool solid, bool game_size) {
  Slice* s = NewSliceByType(slRectangle);
  if (RectangleSliceData* d = GetRectangleSliceData(s)) {
    if (solid) {
      d->translucent = transOpaque;
      d->bgcol = -1;   // UI colour 0
      d->border = -2;
    } else {
      d->translucent = transHollow;
      d->fgcol = -1;
      d->border = -1;
    }
    // Style -1 means no preset style, which fits the colours and border set by hand above.
    d->style = -1;
  }
  s->X = editor_view_origin.x;
  s->Y = editor_view_origin.y;
  // The size test covers both indices. If the game size is absent or not wanted, the current
  // resolution is used.
  if (game_size && gen.size() > 195 && gen[194] > 0) {
    s->Width = gen[194];
    s->Height = gen[195];
  } else {
    const XYPair res = get_resolution();
    s->Width = res.w;
    s->Height = res.h;
  }
  s->AlignHoriz = s->AnchorHoriz = alignRight;
  s->AlignVert = s->AnchorVert = alignMiddle;
  // The screen position must be worked out before the corner can be tested. A ScreenX of -30 then
  // adds 30 to X, which brings the left edge to 0, and the second refresh makes the stored screen
  // position agree.
  RefreshSliceScreenPos(s);
  if (s->ScreenX < 0) s->X -= s->ScreenX;
  if (s->ScreenY < 0) s->Y -= s->ScreenY;
  RefreshSliceScreenPos(s);
  return s;
}

// Returns null when the cursor is outside the rows, which is also the case after lines has been
// cleared by a deletion. Callers must test the result.
Slice* slice_editor_cursor_slice(SliceEditState& state) {
  const int32_t pt = state.state.pt;
  if (pt < 0 || pt >= static_cast<int32_t>(state.lines.size())) return nullptr;
  return state.lines[pt].slice;
}

void slice_editor_focus_view(SliceEditState& state, Slice* root) {
  Slice* s = slice_editor_cursor_slice(state);
  if (!s) s = root;
  if (!s) return;
  // ScreenX and ScreenY are read below and may be out of date, so they are refreshed first.
  RefreshSliceScreenPos(s);
  Slice* top = FindRootSlice(root);
  const XYPair page = get_resolution();
  // The whole tree moves so that the slice's centre lands 70 pixels right of the middle of the
  // page. On a page 320 wide, a slice at 200 with width 40 moves by 160 + 70 - 200 - 20 = 10,
  // taking its centre from 220 to 230.
  top->X = top->X + page.w / 2 + 70 - s->ScreenX - s->Width / 2;
  top->Y = top->Y + page.h / 2 - s->ScreenY - s->Height / 2;
}

void slice_editor_save_settings(SliceEditState& state) {
  auto yes = [](int32_t flag) { return std::string(flag ? "YES" : "NO"); };
  write_config_setting("sliceedit.show_positions", yes(state.show_positions));
  write_config_setting("sliceedit.show_sizes", yes(state.show_sizes));
  write_config_setting("sliceedit.show_typenames", yes(state.show_typenames));
  // A nested editor leaves this setting alone, so its own choice of showing the root does not
  // replace that of the outer editor.
  if (!state.nested) write_config_setting("sliceedit.show_root2", yes(state.show_root));
}

// The defaults hide positions, sizes and type names and show the root. A nested editor keeps the
// show_root it already has.
void slice_editor_read_settings(SliceEditState& state) {
  state.show_positions = read_config_bool("sliceedit.show_positions", 0);
  state.show_sizes = read_config_bool("sliceedit.show_sizes", 0);
  state.show_typenames = read_config_bool("sliceedit.show_typenames", 0);
  if (!state.nested) state.show_root = read_config_bool("sliceedit.show_root2", -1);
}

// Runs a whole editing session on the caller's tree. Normally the tree is hung under a temporary
// root for the time of the session; in place, the given slice itself serves as the editor's root.
// A null root ends the call with a debug message.
void edit_slice_tree(Slice*& root, int kind, const std::string& file, bool in_place, bool privileged,
                     Slice* select) {
  if (!root) {
    debug("edit_slice_tree null ptr");
    return;
  }
  SliceEditState state;
  state.collection_kind = kind;
  state.nested = in_place ? -1 : 0;
  state.privileged = privileged ? -1 : 0;
  if (!file.empty()) {
    // A bare name is one of the engine's own files: the data folder's copy
    // (or the built-in one), never whatever lies in the current folder.
    const bool bare = trimfilename(file).empty();
    state.collection_file = bare ? finddatafile(file, false) : file;
    if (state.collection_file.empty()) state.collection_file = file;
    // The tree counts as changed when a bare name was not resolved to another path, or when it
    // differs from the file. Otherwise unchanged is set to -1.
    state.unchanged =
        (bare && state.collection_file == file) ? 0
        : slice_tree_differs_from_file(root, state.collection_file) ? 0
                                                                    : -1;
  }
  if (!in_place) {
    // The topmost slice is edited even if the caller passed one further down.
    Slice* top = FindRootSlice(root);
    state.editor_root = create_editor_root_slice(true, kind != -1);
    SetSliceParent(top, state.editor_root);
    init_special_lookup_codes(state.special_codes, kind, state.collection_file);
    Slice* edited = top;
    slice_editor_main(state, edited, select);
    // The caller's tree has to be detached before the temporary root is deleted, or it would be
    // deleted along with it. The view position is also read before the deletion.
    OrphanSlice(top);
    editor_view_origin = XYPair{state.editor_root->X, state.editor_root->Y};
    DeleteSlice(&state.editor_root, 0);
  } else {
    state.editor_root = root;
    init_special_lookup_codes(state.special_codes, kind, state.collection_file);
    slice_editor_main(state, root, select);
  }
  state.lines.clear();
}

// Prepares state for the first tick. need_update is set so that the first tick builds the rows,
// and select becomes the cursor's target in that build. The hover filter keeps a pointer to state,
// so state must stay at the same address during the session.
void slice_editor_begin(SliceEditState& state, Slice* root, Slice* select) {
  slice_editor_read_settings(state);
  slice_editor_load_icons(state);
  reset_editable_slice_types(state.privileged);
  load_string_list(state.lookup_names, slice_lookup_names_path());
  // Keeps at least one entry in the list, even when the file is missing or empty.
  if (state.lookup_names.empty()) state.lookup_names.assign(1, "");
  state.lines.clear();
  state.state = MenuState{};
  state.state.autosize = -1;
  state.state.autosize_ignore_pixels = 25;
  state.state.hover_filter = slice_editor_row_hit;
  state.state.hover_filter_data = &state;
  state.state.need_update = -1;
  state.cursor_target = select;
  // A global switch, turned off again by slice_editor_end.
  show_templates = 1;
  RefreshSliceTreeScreenPos(state.editor_root);
  (void)root;
}

// The menu is a separate parameter so that another editor can pass its own and have its own rows
// marked for rebuilding.
void slice_editor_common_keys(SliceEditState& state, Slice*& root, MenuState& menu, bool limited) {
  const bool shift = held(kShift), ctrl = held(kCtrl);
  if (!shift && !ctrl) {
    // Steps through the four hide modes and returns to 0 after 3.
    if (pressed(kF4)) state.hide_mode = (state.hide_mode + 1) % 4;
    if (pressed(kF7)) state.show_ants = state.show_ants ? 0 : -1;
    if (pressed(kF8)) {
      slice_editor_settings_menu(state, root, limited);
      menu.need_update = -1;
    }
    if (pressed(kF10)) {
      show_templates = show_templates ? 0 : 1;
      sliceedit_prompts.overlay_message(
          std::string("Template slices ") + (show_templates ? "shown" : "hidden"), 2.0);
      menu.need_update = -1;
    }
  } else {
    if (pressed(kF3)) {
      toggle_32bit_color();
      menu.need_update = -1;
    }
    if (pressed(kF5) && !with_32bit_vpages() && gen.size() > 233) {
      // Cycles 0, 1, 2 and back to 0. The remainder of a negative number can be negative in C++: a
      // stored -5 gives -4 % 3 = -1, which is then set to 0 so that the caption lookup gets a
      // valid index.
      gen[233] = (gen[233] + 1) % 3;
      if (gen[233] < 0) gen[233] = 0;
      sliceedit_prompts.overlay_message("Blending with " + DitherCaptions.at(gen[233]), 1.2);
      menu.need_update = -1;
    }
  }
}

// One frame of input. The order matters: once a step marks the rows as stale, most later steps are
// skipped, since the cursor row may no longer match the tree. Returns false when the editor should
// close.
bool slice_editor_tick(SliceEditState& state, Slice*& root) {
  MenuState& ms = state.state;
  const bool shift = held(kShift), ctrl = held(kCtrl), alt = held(kAlt);
  const MouseInfo* mouse = readmousestate();
  auto pending = [&] { return ms.need_update != 0; };

  state.tooltip_allowed = (!mouse || mouse->movedist < 3) ? -1 : 0;
  state.tooltip.clear();

  // 3. Leaving: Cancel backs out of the hide mode and the tool first.
  if ((new_press(-9) || (new_press(kF4) && (shift || ctrl))) && !state.popup) {
    // A press undoes one layer at a time: first the hide mode, then the tool, and only then does
    // it try to leave. If the save question is not settled, the editor stays open.
    if (state.hide_mode != 0) {
      state.hide_mode = 0;
    } else if (state.tool != toolPick) {
      state.tool = toolPick;
    } else if (slice_editor_save_before_leaving(state, root)) {
      return false;
    }
  }

  Slice* cur = slice_editor_cursor_slice(state);
  // Read once and kept for the whole tick. It is 0 when the cursor is outside the rows.
  const int32_t row_kind =
      ms.pt >= 0 && ms.pt < static_cast<int32_t>(state.lines.size()) ? state.lines[ms.pt].kind : 0;

  // 4. The name row takes typed text.
  if (!pending() && !state.popup && row_kind == slEditLineName) {
    // The collection name belongs to the nearest context found on the way up from root. The cast
    // gives null for a context of another kind, so the search passes over it.
    SliceCollectionContext* ctx = nullptr;
    for (Slice* up = root; up && !ctx; up = up->Parent)
      ctx = dynamic_cast<SliceCollectionContext*>(up->Context);
    if (!ctx) {
      debug_at_level(6, "Can't find a SliceCollectionContext");
    } else if (strgrabber(ctx->collection_name, 9999999)) {
      rebuild(state);
    }
  }

  // 5 and 6. View keys and the keys shared with the detail editor.
  if (!shift && !ctrl && !pending()) {
    if (pressed(kF)) {
      slice_editor_focus_view(state, root);
    } else if (pressed(kZ) && cur) {
      reset_position(cur);
      rebuild(state);
    } else if (pressed(kV) && cur) {
      cur->Visible = cur->Visible ? 0 : 1;
      rebuild(state);
    }
  }
  slice_editor_common_keys(state, root, ms, false);
  // The settings menu may have changed the tree or the rows, so the cursor's slice is looked up
  // again.
  cur = slice_editor_cursor_slice(state);

  // 7.
  if (pressed(kF1)) sliceedit_prompts.help("sliceedit_game");

  // 8. Collapsing and expanding.
  if (new_press(kF5)) {
    state.show_root = state.show_root ? 0 : -1;
    state.cursor_target = cur;
    rebuild(state);
  } else if (!pending() && cur && !state.popup) {
    if (pressed(kH) || pressed(kMinus)) {
      // A slice without children is never left marked as collapsed.
      cur->EditorHideChildren = cur->NumChildren == 0 ? 0 : (cur->EditorHideChildren ? 0 : 1);
      rebuild(state);
    } else if (state.tool == toolPick && !alt && !shift && !ctrl) {
      if (pressed(-4)) {
        // The first press collapses the slice. If it is already collapsed or has no children, the
        // parent is collapsed instead and takes the cursor, but not beyond root.
        if (!cur->EditorHideChildren && cur->NumChildren > 0) {
          cur->EditorHideChildren = 1;
        } else if (cur->Parent && cur != root) {
          cur->Parent->EditorHideChildren = 1;
          state.cursor_target = cur->Parent;
        }
        rebuild(state);
      } else if (pressed(-5)) {
        // The first press opens the slice itself; on a slice that is already open it clears the
        // collapsed mark on everything below it.
        if (cur->EditorHideChildren) {
          cur->EditorHideChildren = 0;
        } else {
          for (Slice* s = cur->FirstChild; s; s = NextSliceInTree(s, cur)) s->EditorHideChildren = 0;
        }
        rebuild(state);
      }
    }
  }

  // 9. The mouse.
  update_menu_hover(ms);
  // The zone is frozen during a drag, so a drag begun over the view goes on moving things there
  // even when the pointer crosses the menu.
  if (mouse && !mouse->dragging) {
    if (state.popup) {
      state.mouse_zone = 2;
    } else {
      state.mouse_zone = ms.hover >= ms.first && ms.hover <= ms.last ? 0 : 1;
    }
  }
  const bool click_counts = mouse && mouse->drag_dist < kClickDrag;
  state.hovered = slice_editor_mouse_hover(state, root);

  // 10. Tools.
  if (!pending()) {
    const int step = shift ? 10 : 1;
    const int pan_step = shift ? 40 : 4;
    // Over the view, the right button pans in every tool. The Pan tool adds the left button and
    // does not depend on the zone.
    int pan_buttons = state.mouse_zone == 1 ? kMouseRight : 0;
    if (state.tool == toolPick) {
      if (state.popup) pan_buttons = kMouseRight;
      if (mouse && (mouse->release & kMouseLeft) && click_counts && state.mouse_zone == 1) {
        SlicePickerEditor editor = picker_editor(state);
        open_slice_picker(state.picker, editor, root, state.hovered);
      }
    } else if (state.tool == toolMove || state.tool == toolResize) {
      // Move and Resize need a slice to act on, so without one the tool falls back to Pick.
      if (!cur) {
        state.tool = toolPick;
      } else if (!ctrl && !alt) {
        const int drag = state.mouse_zone == 1 ? kMouseLeft : 0;
        if (state.tool == toolMove) {
          if (xy_keys_and_drag(cur->X, cur->Y, step, drag)) rebuild(state);
        } else if (xy_keys_and_drag(cur->Width, cur->Height, step, drag)) {
          // Arrow keys and drags change width and height as a pair, so the fixup runs for both.
          slice_edit_fixup(cur, editedWidth);
          slice_edit_fixup(cur, editedHeight);
          rebuild(state);
        }
      }
    } else if (state.tool == toolPan) {
      pan_buttons = kMouseLeft | kMouseRight;
    }
    // A right click without a real drag moves the cursor to the slice under the mouse, even though
    // the same button pans when dragged.
    if (mouse && (mouse->release & kMouseRight) && click_counts && state.hovered) {
      state.cursor_target = state.hovered;
      rebuild(state);
    }
    Slice* top = FindRootSlice(root);
    if (state.tool == toolPan) {
      xy_keys_and_drag(top->X, top->Y, pan_step, pan_buttons);
    } else if (mouse && pan_buttons && (mouse->dragging & pan_buttons)) {
      // Step 0 makes the arrow keys add nothing, so outside the Pan tool only the drag moves the
      // view.
      xy_keys_and_drag(top->X, top->Y, 0, pan_buttons);
    }
  }

  // 11. Tool keys.
  if (!pending()) {
    // Later tests win when several keys arrive in one frame: Resize beats Move and Pick, and Pan
    // beats them all.
    int chosen = 0;
    if (pressed(kM)) {
      chosen = toolMove;
    } else if (pressed(kP)) {
      chosen = toolPick;
    }
    if (pressed(kR)) chosen = toolResize;
    if (pressed(kN) || pressed(kF6)) chosen = toolPan;
    if (chosen) {
      close_picker(state);
      // Choosing the active tool again returns to Pick, so M pressed twice starts and ends moving.
      state.tool = chosen == state.tool ? toolPick : chosen;
    }
  }

  // 12. Activating a row.
  if (!pending() && !state.popup && slice_editor_enter_or_click(ms)) {
    if (row_kind == slEditLineExit) {
      if (slice_editor_save_before_leaving(state, root)) return false;
    } else if (row_kind == slEditLineSettings) {
      slice_editor_settings_menu(state, root, false);
      rebuild(state);
    } else if (row_kind == slEditLineSlice && cur) {
      slice_edit_detail(state, root, cur);
      state.cursor_target = cur;
      rebuild(state);
    }
  }

  // 13. Export, adding, copy and paste.
  if (!pending() && !state.popup && pressed(kF2)) {
    slice_editor_export(state, root);
    rebuild(state);
  } else if (!pending()) {
    if (new_press(kEquals) || held(kNumpadPlus)) {
      close_picker(state);
      int32_t type = slContainer;
      if (!offered_slice_types.empty() && choose_slice_type(type, offered_slice_types, true)) {
        Slice* made = type == 14 ? slice_editor_insert_collection(state) : NewSliceByType(type);
        if (made) {
          // A new slice goes in front of the cursor's slice. On the root that would put it outside
          // the edited tree, so there it becomes a child instead.
          if (!cur || cur == root) {
            SetSliceParent(made, root);
          } else {
            InsertSliceBefore(cur, made);
          }
          state.cursor_target = made;
          rebuild(state);
        }
      }
    } else if (copy_keychord() || (held(kDelete) && shift)) {
      slice_editor_copy(state, cur, root);
    } else if (paste_keychord()) {
      close_picker(state);
      // As with adding, pasting at the root goes inside it rather than beside it.
      if (cur && cur != root) {
        slice_editor_paste(state, cur, cur->Parent);
      } else {
        slice_editor_paste(state, nullptr, root);
      }
      rebuild(state);
    }
  }

  // 14. A slice inside a Select slice is shown while the cursor is on it.
  cur = slice_editor_cursor_slice(state);
  // Walks up through all ancestors, so Select slices nested in one another each switch to the
  // branch that holds the cursor. The index counts template slices when these are shown.
  for (Slice* s = cur; s && s->Parent; s = s->Parent) {
    if (s->Parent->SliceType == slSelect)
      ChangeSelectSlice(s->Parent, -2, SliceIndexAmongSiblings(s, show_templates != 0));
  }

  // 15. Deleting.
  if (new_press(kDelete) && !pending()) {
    std::string report;
    int count = 0;
    // The check covers the whole branch, so one protected slice further down also stops the
    // deletion. Privileged editors skip it.
    if (!state.privileged && cur &&
        check_slice_tree_rules(cur, state.special_codes, report, false, count) > 0) {
      sliceedit_prompts.notification("Can't delete special/protected slices!");
    } else if (cur == root || row_kind == slEditLineFile) {
      sliceedit_prompts.notification("Can't delete the slice tree! Exists outside the editor.");
    } else if (cur) {
      if (sliceedit_prompts.yes_no("Delete this " + SliceTypeName(cur) + " slice?", false, false)) {
        // Nothing may keep pointing into the deleted branch.
        for (Slice** held : {&state.cursor_target, &state.hovered})
          if (*held && (*held == cur || IsAncestor(*held, cur))) *held = nullptr;
        DeleteSlice(&cur, 0);
        // The rows still point at deleted slices, so they are emptied at once.
        // slice_editor_cursor_slice then returns null for the rest of the tick, until the rows are
        // rebuilt.
        state.lines.clear();
        close_picker(state);
        rebuild(state);
      }
    }
  }

  // 16. Reordering and walking the tree.
  cur = slice_editor_cursor_slice(state);
  // Ctrl+F opens a nested editor, so it is kept apart from the Ctrl keys that walk the tree.
  const bool ctrl_f = ctrl && new_press(kF);
  if (!pending() && !state.popup && cur && !ctrl_f) {
    if (shift && state.tool == toolPick) {
      bool moved = false;
      Slice* old_parent = cur->Parent;
      // The position on screen is noted before the move, so that the slice can be put back in the
      // same place under its new parent.
      RefreshSliceScreenPos(cur);
      const XYPair old_pos{cur->ScreenX, cur->ScreenY};
      if (pressed(-2) && cur->PrevSibling) {
        SwapSiblingSlices(cur, cur->PrevSibling);
        moved = true;
      } else if (pressed(-3) && cur->NextSibling) {
        SwapSiblingSlices(cur, cur->NextSibling);
        moved = true;
      } else if (pressed(-5) && cur->PrevSibling) {
        // Moving inward makes the slice a child of the sibling before it. Moving outward places it
        // right after its old parent, and is refused directly under root because that would take
        // it out of the edited tree.
        SetSliceParent(cur, cur->PrevSibling);
        moved = true;
      } else if (pressed(-4) && cur->Parent && cur->Parent != root && cur != root) {
        InsertSliceAfter(cur->Parent, cur);
        moved = true;
      }
      if (moved && cur->Parent != old_parent) {
        // Panel, grid and layout parents place their children themselves, so the old offset is
        // dropped. Under other parents the shift is cancelled: a slice that was at 100 and now
        // appears at 130 gets 30 taken off its X.
        const int t = cur->Parent ? cur->Parent->SliceType : 0;
        if (t == slPanel || t == slGrid || t == slLayout) {
          cur->X = cur->Y = 0;
        } else {
          RefreshSliceScreenPos(cur);
          cur->X += old_pos.x - cur->ScreenX;
          cur->Y += old_pos.y - cur->ScreenY;
        }
      }
      if (moved) {
        state.cursor_target = cur;
        rebuild(state);
      }
    } else if (ctrl) {
      Slice* to = nullptr;
      if (pressed(-2)) {
        to = cur->PrevSibling;
      } else if (pressed(-3)) {
        to = cur->NextSibling;
      } else if (pressed(-4)) {
        // The walk stops at root even if root has a parent, since slices above it are not being
        // edited.
        to = cur == root ? nullptr : cur->Parent;
      } else if (pressed(-5)) {
        to = cur->FirstChild;
      }
      if (to) {
        state.cursor_target = to;
        rebuild(state);
      }
    }
  } else if (ctrl_f && cur && !pending()) {
    // The nested editor reads its display settings from the configuration, so the current ones are
    // saved first and read back afterwards to pick up changes made inside. The copy in inner keeps
    // cur from being changed through the reference parameter.
    slice_editor_save_settings(state);
    Slice* inner = cur;
    edit_slice_tree(inner, state.collection_kind, "", true, false, nullptr);
    slice_editor_read_settings(state);
    rebuild(state);
  }

  // 17. The cursor.
  if (UpdateSliceTreeRootSize(true)) {
    rebuild(state);
  } else if (!pending()) {
    if (state.popup) {
      SlicePickerEditor editor = picker_editor(state);
      Slice* picked = slice_picker_keys(state.picker, editor);
      if (picked) {
        state.cursor_target = picked;
        rebuild(state);
      }
    } else if ((state.tool == toolPick && !shift && !ctrl) || alt) {
      // Shift and Ctrl give the arrows to reordering and walking the tree.
      handle_menu_cursor(ms, -2, -3);
    } else {
      handle_menu_mouse(ms);
    }
  }

  // 18 and 19.
  RefreshSliceTreeScreenPos(state.editor_root);
  if (pending()) {
    // The only place in the tick where stale rows are rebuilt. The picker follows, then the flag
    // and the used cursor target are cleared, and the hovered slice is found again for the new
    // rows.
    slice_editor_refresh(state, root, state.cursor_target);
    SlicePickerEditor editor = picker_editor(state);
    refresh_slice_picker(state.picker, editor, root);
    ms.need_update = 0;
    state.cursor_target = nullptr;
    state.hovered = slice_editor_mouse_hover(state, root);
  }
  return true;
}

void slice_editor_end(SliceEditState& state) {
  show_templates = 0;
  slice_editor_save_settings(state);
  slice_editor_free_icons(state);
}

// Runs the session from begin to end. The video mode is recorded before it is switched, so that
// the caller gets back the depth it had, whichever mode gen selects for the editor.
void slice_editor_main(SliceEditState& state, Slice*& root, Slice* select) {
  slice_editor_begin(state, root, select);
  state.entry_was_32bit = with_32bit_vpages() ? -1 : 0;
  push_gfxio_state();
  if (gen.size() > 235 && gen[235] == 0) {
    switch_to_8bit_vpages();
  } else {
    switch_to_32bit_vpages();
  }
  set_animation_framerate(55);
  while (true) {
    setwait(55);
    setkeys(true);
    // The loop stops without drawing once a tick returns false, or before the tick if a modal
    // dialog could not be answered.
    if (modal_dialog_unanswerable() || !slice_editor_tick(state, root)) break;
    slice_editor_draw(state, root, vpage);
    setvispage(vpage);
    slice_editor_autosnap();
    dowait();
  }
  // Restores the depth on entry, undoing both the switch above and any made with the colour key
  // during the session.
  if (state.entry_was_32bit) {
    switch_to_32bit_vpages();
  } else {
    switch_to_8bit_vpages();
  }
  pop_gfxio_state();
  slice_editor_end(state);
}
