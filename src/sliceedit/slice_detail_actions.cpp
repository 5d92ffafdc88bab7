// The detail editor's row actions: what a row does beyond editing its value.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "backends/keyqueries.h"
#include "core/array_convert.h"
#include "core/errors.h"
#include "core/needs_menus.h"
#include "gfx/animation.h"
#include "menus/menu_state.h"
#include "sliceedit/animation_name_picker.h"
#include "sliceedit/color_browser.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/extra_data_edit.h"
#include "sliceedit/lookup_browser.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_menus.h"
#include "sliceedit/slice_editor_tools.h"
#include "sliceedit/sprite_browsers.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_motion.h"
#include "slices/types/layout_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/sprite_slice.h"
#include "storage/folders.h"

namespace {

// Performs what a detail row does beyond plain value editing, driven by the action bits in its
// rule. slice_edit_detail_actions runs for one row and one tick: it reads the confirming key or
// click, then goes through the bits in a fixed order, calling browsers, prompts, the type change
// or dragging. All steps share the caller's changed flag, which may already be true from value
// editing, so the steps that react to a change stand after the steps that can cause one. Imported
// file names pass through check_asset_path before they reach the sprite.
constexpr int kDelete = 83, kBackspace = 14, kSpace = 57, kShift = 97;

// A key value of 1 does not count, while 2 or 3 does. Keys that are merely held, such as Shift and
// Space further down, are tested with & 1 instead.
bool pressed(int code) { return keyval(code) > 1; }

// The slice types this slice may become.
std::vector<int32_t> allowed_types(SliceEditState& editor, Slice* slice) {
  // The limit goes to special_code_kindlimit_check for each offered type. A slice whose negative
  // code is among the editor's special codes takes that code's kindlimit, whether or not the
  // editor is privileged.
  int limit = 0;
  bool found = false;
  if (slice->Lookup < 0) {
    for (const SpecialLookupCode& c : editor.special_codes) {
      if (c.code == slice->Lookup) {
        limit = c.kindlimit;
        found = true;
        break;
      }
    }
  }
  // Without such a code, an unprivileged editor gets -1 for a protected slice or a negative lookup
  // code, and the rest get 0. A protected slice with lookup 5 thus gives -1 there, but 0 in a
  // privileged editor.
  if (!found) limit = !editor.privileged && (slice->Protect || slice->Lookup < 0) ? -1 : 0;
  std::vector<int32_t> out;
  for (int32_t type : offered_slice_types)
    if (special_code_kindlimit_check(limit, type, slice)) out.push_back(type);
  return out;
}

// Works on a position in the allowed list, not on the type number, because the allowed types need
// not be consecutive. A slice whose present type is not in its own allowed list cannot be changed
// at all, and the picker is not opened for it.
bool change_type(SliceEditState& editor, MenuState& state, Slice* slice) {
  const std::vector<int32_t> types = allowed_types(editor, slice);
  auto at = std::find(types.begin(), types.end(), slice->SliceType);
  if (at == types.end()) return false;
  int32_t index = static_cast<int32_t>(at - types.begin());
  int32_t type = slice->SliceType;
  if (int_value_grabber(index, 0, static_cast<int32_t>(types.size()) - 1)) {
    type = types[std::clamp<int32_t>(index, 0, static_cast<int32_t>(types.size()) - 1)];
  } else if (slice_editor_enter_or_click(state)) {
    // Leaving the picker without a choice ends here, before a new slice has been created.
    if (!choose_slice_type(type, types, false)) return false;
  }
  // Choosing the present type again must not reach the replacement below, which would exchange the
  // slice's type data for that of a newly made slice.
  if (type == slice->SliceType) return false;
  Slice* fresh = NewSliceByType(type);
  ReplaceSliceType(slice, &fresh);
  slice_edit_fixup(slice, editedType);
  return true;
}

// Both fields are handed over, the one to drag first and the other for use with CTRL, so the hint
// text has to name the second one. The result is true even if nothing was moved, so opening the
// drag already counts as a change.
bool drag(SliceEditState& editor, Slice* slice, bool position) {
  const XYFields pos = slice_position_fields(slice);
  const XYFields size = slice_size_fields(slice);
  if (position) {
    slice_editor_drag_xy(pos, &size, slice, editor.editor_root, editor.show_ants,
                         "Hold CTRL to adjust size", "sliceedit_xy");
  } else {
    slice_editor_drag_xy(size, &pos, slice, editor.editor_root, editor.show_ants,
                         "Hold CTRL to adjust position", "sliceedit_xy");
  }
  return true;
}

}  // namespace

// Accepts a file only when its resolved parent folder equals the resolved data folder. With the
// folder /g/data, "title.bmp" becomes /g/data/title.bmp and yields "title.bmp", while
// /g/data/sub/title.bmp has the parent /g/data/sub and is refused. The file need not exist, since
// weakly_canonical accepts a missing tail.
std::string check_asset_path(const std::string& path, const std::string& data_dir,
                             std::string& refusal) {
  namespace fs = std::filesystem;
  refusal.clear();
  std::error_code ec;
  std::string given = path;
  std::replace(given.begin(), given.end(), '\\', '/');
  fs::path file = given;
  // A relative path is taken from the data folder, not from the program's working directory.
  if (file.is_relative()) file = fs::path(data_dir) / file;
  // Links resolved on both sides: a link in the folder that points out of
  // it is outside, and so is anything that climbs out or lies in a folder
  // below.
  const fs::path real_file = fs::weakly_canonical(file, ec);
  const fs::path real_dir = fs::weakly_canonical(fs::path(data_dir), ec);
  // The second call overwrites ec, so ec speaks for the folder alone. A failure on the file shows
  // as an empty real_file, which has no file name and is refused by the last test.
  if (ec || data_dir.empty() || real_file.parent_path() != real_dir || !real_file.has_filename()) {
    refusal = "Not a valid asset file: not inside " + data_dir;
    return "";
  }
  // This is the resolved name: a link a.bmp that points to b.bmp in the same folder yields
  // "b.bmp".
  return real_file.filename().string();
}

std::string validate_asset_path(const std::string& path, const std::string& data_dir) {
  std::string refusal;
  std::string name = check_asset_path(path, data_dir, refusal);
  if (name.empty()) sliceedit_prompts.notification(refusal);
  return name;
}

std::string validate_asset_path(const std::string& path) {
  return validate_asset_path(path, get_data_dir());
}

bool slice_edit_detail_actions(SliceEditState& editor, MenuState& state, Slice* slice,
                               const SliceEditRule& rule, bool& changed) {
  const uint32_t act = rule.actions;
  // Read once and shared by the steps below. Rows with no other bits than these three do not ask
  // for Enter or a click at all, since their actions need none.
  const bool choice = (act & ~(actFrameId | actStopTarget | actRetarget)) && slice_editor_enter_or_click(state);
  if ((act & actChooseType) && change_type(editor, state, slice)) changed = true;
  // drag stands before || changed on purpose: the other way round, a value already edited this
  // tick would keep the drag from starting.
  if ((act & actMove) && choice) changed = drag(editor, slice, true) || changed;
  if ((act & actResize) && choice) changed = drag(editor, slice, false) || changed;
  if ((act & actColorBrowser) && choice && rule.value) {
    int32_t& v = *static_cast<int32_t*>(rule.value);
    const int32_t picked = color_browser(v);
    if (picked != v) changed = true;
    v = picked;
  }
  // A locked lookup row (no value) offers no browser.
  if ((act & actLookupBrowser) && rule.value) {
    // The row has to edit this slice's own lookup code. If the two values differ, the rule does
    // not fit the slice, and the handler stops before anything is written.
    if (*static_cast<int32_t*>(rule.value) != slice->Lookup) {
      debug_at_level(8, "SLICE_EDIT_DETAIL_KEYS: bad picklookup ptr");
      return false;
    }
    if (choice && !(keyval(kSpace) & 1)) {
      const int32_t code = lookup_code_browser(editor, slice, editor.lookup_names, slice->Lookup);
      if (code != slice->Lookup) changed = true;
      slice->Lookup = code;
    }
  }
  // Fetched after the type change above, so it belongs to the type the slice has now. It is tested
  // for null before each use.
  SpriteSliceData* sprite = sprite_slice_data_of(slice);
  if ((act & actSpriteBrowser) && choice && sprite) {
    int32_t start = sprite->record;
    const int32_t record = SpriteOfTypeBrowser{}.browse(start, false, sprite->spritetype);
    if (record != sprite->record) {
      ChangeSpriteSlice(slice, -2, record, -2, -1, -2, -2, -2);
      changed = true;
    }
  }
  // Reacts to a change from value editing as well as from the browser just above, so it has to
  // follow both.
  if ((act & actSpriteRefresh) && changed && sprite) spritesliceupdate(slice);
  if ((act & actImportAsset) && choice && sprite) {
    std::string start;
    // Browsing starts at the asset in use if it can be found, otherwise in the data folder.
    if (sprite->assetfile && !sprite->assetfile->empty()) start = finddatafile(*sprite->assetfile, false);
    if (start.empty()) start = get_data_dir();
    const std::string chosen = sliceedit_prompts.browse_file(6, start, "", "browse_import_sprite");
    if (!chosen.empty()) {
      const std::string name = validate_asset_path(chosen);
      // An empty name means the file was refused and the user has already been told, so the sprite
      // keeps its present image.
      if (!name.empty()) {
        setspritetoasset(slice, name);
        changed = true;
      }
    }
  }
  RectangleSliceData* rect = slice->SliceType == slRectangle ? GetRectangleSliceData(slice) : nullptr;
  if ((act & actBorderBrowser) && choice && rect) {
    int32_t start = rect->raw_box_border;
    BoxBorderSpriteBrowser browser;
    const int32_t set = browser.browse(start, false, ThingEditor{}, -1, false);
    if (set != rect->raw_box_border) changed = true;
    rect->raw_box_border = set;
  }
  // Has to precede the restyle step, which passes on rect->style: a row with both bits would
  // restyle with -1.
  if ((act & actCustomStyle) && changed && rect) rect->style = -1;
  if ((act & actRestyle) && changed && rect) ChangeRectangleSlice(slice, rect->style, -999, -999, -3, -1, 0, -3);
  if ((act & actClearSelectOverride) && changed && slice->SliceType == slSelect) {
    if (SelectSliceData* d = GetSelectSliceData(slice)) d->override = -1;
  }
  if ((act & actFlipStacking) && slice->SliceType == slLayout) {
    if (LayoutSliceData* d = GetLayoutSliceData(slice)) {
      int32_t forward = d->dir1 == 1 || d->dir1 == 2 ? 1 : 0;
      if (int_value_grabber(forward, 0, 1)) {
        // Flipping bit 1 swaps 0 with 2 and 1 with 3, so the direction turns round but stays on
        // its axis. The grabbed number is only a trigger: from 0, forward goes from 0 to 1 and
        // dir1 becomes 2, which counts as forward.
        d->dir1 ^= 2;
        changed = true;
      }
    }
  }
  if (act & actExtraLength) {
    int32_t length = slice_extra_length(slice);
    if (int_value_grabber(length, 0, max_extra_length)) {
      resize_extra(&slice->Extra, std::clamp(length, 0, max_extra_length));
      changed = true;
    }
  }
  if ((act & actExtraEditor) && choice) {
    edit_extra_data(&slice->Extra);
    changed = true;
  }
  if (act & actExtraValue) {
    // Here rule.lower is the index of the extra value, not a bound, and the value itself may take
    // the full 32-bit range.
    int32_t v = get_slice_extra(slice, rule.lower);
    if (int_value_grabber(v, INT32_MIN, INT32_MAX)) {
      set_slice_extra(slice, rule.lower, v);
      changed = true;
    }
  }
  // Velocity and target movement exclude each other: any nonzero velocity tick count, including
  // the negative "forever", clears the target ticks. This is checked on each tick the row is
  // handled, not just after an edit.
  if (act & actStopTarget) {
    if (slice->VelTicks.x != 0 || slice->VelTicks.y != 0) {
      if (slice->TargTicks != 0) changed = true;
      slice->TargTicks = 0;
    }
  } else if ((act & actRetarget) && slice->TargTicks != 0) {
    SetSliceTarg(slice, slice->Targ.x, slice->Targ.y, slice->TargTicks);
  }
  if (act & actPlayAnimation) {
    if (pressed(kBackspace) || pressed(kDelete)) {
      // Clearing needs an existing animation state and does not create one. Playing goes through
      // get_slice_animstate instead, because AnimState may still be null then.
      if (slice->AnimState) slice->AnimState->start_by_name("", 0);
      changed = true;
    } else if (choice) {
      const std::string name = pick_animation_name("Animation to play?", 65535, false);
      if (!name.empty()) {
        get_slice_animstate(slice)->start_by_name(name, 0);
        changed = true;
      }
    }
  }
  // With Shift the whole copy animates, not only this slice's copy.
  if ((act & actPreviewAnimations) && choice)
    preview_slice_animations(editor, (keyval(kShift) & 1) ? nullptr : slice);
  if ((act & actDeleteContextVar) && pressed(kDelete)) {
    delete_context_var(slice, rule.name);
    changed = true;
  }
  if ((act & actAddContextVar) && choice && add_context_variable_prompt(slice)) changed = true;
  if ((act & actFrameId) && sprite) sprite_slice_set_frameid(sprite, slice, slice_detail_frame_id, false);
  return true;
}
