/*
 * Shows one slice's properties as editable rows over the drawn slice tree. Each row is a caption,
 * a colour and a rule holding a pointer to the edited value with its kind, bounds and actions. On
 * each tick slice_edit_detail moves the cursor, has slice_edit_detail_refresh rebuild the rows if
 * asked, and then passes the keys to the rule under the cursor. Edits set need_update, so the new
 * captions appear on the next tick. The rebuild has to come before the key handling, since the
 * cursor is used as an index into the rules.
 */
#include "sliceedit/slice_detail.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "backends/keyqueries.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/timers.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_tools.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/text_slice.h"

// Kept between visits, so the next slice opens with the cursor where it was left.
int32_t slice_detail_remembered_row = 0;

namespace {

constexpr int kF1 = 59, kTab = 15, kDelete = 83, kBackspace = 14, kAnyEnter = 120, kSpace = 57;
constexpr int kF6 = 64;
constexpr int kMouseRight = 2;

bool flip_keys(MenuState& state) {
  return (keyval(-4) > 1) || (keyval(-5) > 1) || (keyval(-6) > 1) || (keyval(kAnyEnter) > 1) ||
         (keyval(kSpace) > 1) || menu_click_on_cursor(state);
}

// The percentage row being typed into: its value and the text typed so far,
// which its caption shows instead of the formatted value.
struct PercentTyping {
  const void* value = nullptr;
  std::string text;
};
// Shared by percent_grabber, which fills it, and the two caption functions, which show its text.
// The address of the value identifies the row, so it must be reset before the slice can go away.
PercentTyping percent_typing;

// Typed digits, ".", "-", Backspace and left/right steps through the shared
// floating-point field, in percent; the bounds are whole percents. A text
// that changed without changing the value (a "." typed) only redraws.
template <class Value>
bool percent_grabber(Value& value, int32_t lower, int32_t upper, MenuState& state) {
  // A different address means another row, so text typed for the earlier value is dropped instead
  // of being continued.
  if (percent_typing.value != &value) {
    percent_typing.value = &value;
    percent_typing.text.clear();
  }
  const std::string before = percent_typing.text;
  bool changed;
  // Values are stored as fractions while the rules give whole percents, so bounds of 0 and 100
  // become 0.0 and 1.0. The two branches differ only in the grabber that fits the value's type.
  if constexpr (std::is_same_v<Value, float>) {
    changed = single_value_grabber(value, percent_typing.text, lower / 100.0, upper / 100.0, 4,
                                   false, true);
  } else {
    changed = float_value_grabber(value, percent_typing.text, lower / 100.0, upper / 100.0, 4,
                                  false, true);
  }
  if (!changed && percent_typing.text != before) state.need_update = -1;
  return changed;
}

// Finds the edited field by address, which works because the rules point into the slice itself.
// slice_edit_fixup uses the answer; a value outside the three named fields gives editedOther.
SliceEditField edited_field(Slice* slice, void* value) {
  if (value == &slice->Width) return editedWidth;
  if (value == &slice->Height) return editedHeight;
  if (value == &slice->CoverChildren) return editedCover;
  return editedOther;
}

}  // namespace

std::string slice_detail_percent_caption(const double* value) {
  // While a value is being typed, its raw text is shown; a formatted number would lose a trailing
  // "." at every redraw.
  if (value && value == percent_typing.value && !percent_typing.text.empty())
    return percent_typing.text;
  return format_percent(value, 5);
}

std::string slice_detail_percent_caption(const float* value) {
  if (value && value == percent_typing.value && !percent_typing.text.empty())
    return percent_typing.text;
  return format_percent_alt(value, 5);
}

// Captions, colours and rules grow together, so one index serves all three. The returned reference
// is good only until the next row is added, since that may move the vector.
SliceEditRule& SliceDetailRows::add(const std::string& caption, const std::string& helpkey, int kind,
                                    void* value, int32_t lower, int32_t upper, uint32_t actions) {
  captions.push_back(caption);
  colours.push_back(0);
  slice_edit_rule_add(*this, helpkey, kind, value, lower, upper, actions);
  return rules.back();
}

void SliceDetailRows::clear() {
  captions.clear();
  colours.clear();
  rules.clear();
}

void slice_edit_rule_add(SliceDetailRows& rows, const std::string& helpkey, int kind, void* value,
                         int32_t lower, int32_t upper, uint32_t actions) {
  SliceEditRule rule;
  rule.helpkey = helpkey;
  rule.kind = kind;
  rule.value = value;
  rule.lower = lower;
  rule.upper = upper;
  rule.actions = actions;
  rows.rules.push_back(std::move(rule));
}

void slice_edit_section_header(SliceDetailRows& rows, const std::string& caption, int32_t* flag) {
  rows.captions.push_back(caption);
  rows.colours.push_back(nearest_master_color(232, 232, 232));
  // With a flag the header is itself a yes/no row, which opens or closes its section; without one
  // it has nothing to edit.
  slice_edit_rule_add(rows, "", flag ? erBool : erNone, flag, -1, 0);
}

bool boolgrabber(int32_t& value, MenuState& state) {
  // A stray value such as 5 counts as true and is stored as -1. The repair alone isn't reported as
  // a change.
  if (value != -1 && value != 0) {
    debug("boolgrabber: fixed badness");
    value = -1;
  }
  if (!flip_keys(state)) return false;
  value = value ? 0 : -1;
  state.need_update = -1;
  return true;
}

bool byte_boolgrabber(uint8_t& value, MenuState& state) {
  if (!flip_keys(state)) return false;
  // Byte flags hold 1 for true, unlike the -1 of the 32-bit ones, so the low bit is flipped.
  value ^= 1;
  state.need_update = -1;
  return true;
}

void slice_edit_detail_refresh(std::vector<BasicMenuItem>& items, SliceEditState& editor,
                               MenuState& state, MenuOptions& options, Slice* slice,
                               SliceDetailRows& rows) {
  std::string old_caption;
  if (state.pt >= 0 && state.pt < static_cast<int32_t>(items.size())) old_caption = items[state.pt].text;
  // Worked out from the old rules, before slice_edit_detail_rows gets to replace them.
  slice_detail_frame_id_editing = state.pt >= 0 &&
                                  state.pt < static_cast<int32_t>(rows.rules.size()) &&
                                  rows.rules[state.pt].value == &slice_detail_frame_id;
  slice_edit_detail_rows(rows, editor, slice);
  items.clear();
  items.reserve(rows.captions.size());
  for (size_t i = 0; i < rows.captions.size(); ++i) {
    BasicMenuItem item;
    item.text = rows.captions[i];
    item.col = rows.colours[i];
    items.push_back(std::move(item));
  }
  setup_menustate_for_list(state, items, options);
  // The cursor follows its label rather than its row number, as rows may have appeared or vanished
  // above it. From "Width: 10" the prefix "Width:" is kept, so the row is found even if its value
  // changed. The search runs upward, so the last match wins; a caption without a colon isn't
  // looked up.
  const size_t colon = old_caption.find(':');
  if (colon != std::string::npos) {
    const std::string prefix = old_caption.substr(0, colon + 1);
    for (int32_t i = static_cast<int32_t>(items.size()) - 1; i >= 0; --i) {
      if (items[i].text.rfind(prefix, 0) == 0) {
        state.pt = i;
        correct_menu_state(state);
        break;
      }
    }
  }
}

bool slice_edit_detail_keys(SliceEditState& editor, MenuState& state, Slice* slice,
                            std::vector<SliceEditRule>& rules, bool cursor_moved) {
  if (state.pt < 0 || state.pt >= static_cast<int32_t>(rules.size())) return false;
  // Copied, so the rule stays usable if a call below changes the vector.
  const SliceEditRule rule = rules[state.pt];
  bool changed = false;
  // Typing belongs to the row it was typed on: off that row the caption
  // shows the value again and the next visit starts from it.
  if (percent_typing.value && (cursor_moved || percent_typing.value != rule.value)) {
    percent_typing = {};
    reset_value_grabber_typing();
    state.need_update = -1;
  }
  // A lookup browser row must point at the slice's own code; checked before
  // anything is edited, so a bad row changes nothing.
  if ((rule.actions & actLookupBrowser) && rule.value &&
      *static_cast<int32_t*>(rule.value) != slice->Lookup) {
    debug_at_level(8, "SLICE_EDIT_DETAIL_KEYS: bad picklookup ptr");
    return false;
  }
  // A reset of 0 means that the rule has none. This is tested before the grabbers, so on such a
  // row Backspace restores the reset value instead of removing a digit.
  if (rule.reset != 0 && rule.value && ((keyval(kDelete) & 1) || (keyval(kBackspace) & 1) ||
                                        keyval(kDelete) > 1 || keyval(kBackspace) > 1)) {
    if (rule.kind == erByte) {
      *static_cast<uint8_t*>(rule.value) = static_cast<uint8_t>(rule.reset);
    } else if (rule.kind == erInt || rule.kind == erBool) {
      *static_cast<int32_t*>(rule.value) = rule.reset;
    }
    changed = true;
  } else if (rule.value) {
    switch (rule.kind) {
      case erInt:
        changed = int_value_grabber(*static_cast<int32_t*>(rule.value), rule.lower, rule.upper);
        break;
      case erByte: {
        // The grabber works on 32-bit integers, so the byte is edited in a copy. The clamp matters
        // if a rule's bounds are wider than a byte: 300 would otherwise be stored as 44.
        int32_t v = *static_cast<uint8_t*>(rule.value);
        if (int_value_grabber(v, rule.lower, rule.upper)) {
          *static_cast<uint8_t*>(rule.value) = static_cast<uint8_t>(std::clamp(v, 0, 255));
          changed = true;
        }
        break;
      }
      case erString:
        changed = strgrabber(*static_cast<std::string*>(rule.value), rule.upper);
        break;
      case erText: {
        std::string& text = *static_cast<std::string*>(rule.value);
        if (keyval(kAnyEnter) > 1) {
          // The full-screen editor for texts with line breaks; whatever it
          // returns counts as an edit.
          text = sliceedit_prompts.multiline(text, "sliceedit_text_multiline");
          changed = true;
        } else {
          changed = strgrabber(text, rule.upper);
        }
        break;
      }
      case erBool:
        changed = boolgrabber(*static_cast<int32_t*>(rule.value), state);
        break;
      case erByteBool:
        changed = byte_boolgrabber(*static_cast<uint8_t*>(rule.value), state);
        break;
      case erPercent:
        changed = percent_grabber(*static_cast<double*>(rule.value), rule.lower, rule.upper, state);
        break;
      case erSinglePercent:
        changed = percent_grabber(*static_cast<float*>(rule.value), rule.lower, rule.upper, state);
        break;
      case erLookup:
        changed = lookup_code_grabber(*static_cast<int32_t*>(rule.value), editor.lookup_names,
                                      editor.lookup_typing, editor.lookup_typing_time, rule.lower,
                                      rule.upper);
        break;
      default:
        break;
    }
  }
  // When the action returns false, the call ends here and nothing below touches the slice.
  if (!slice_edit_detail_actions(editor, state, slice, rule, changed)) return false;
  if (changed) {
    // Runs for every edit of a text slice, not only of its text, and before the fixup.
    if (slice->SliceType == slText) UpdateTextSliceLines(slice);
    if (rule.value) slice_edit_fixup(slice, edited_field(slice, rule.value));
    state.need_update = -1;
  }
  // A time of 0 means that no lookup code is being typed. Typing that began at 100.0 seconds is
  // dropped once the clock passes 102.5, or as soon as the cursor moves; reporting it as a change
  // has the caption drawn anew.
  if (editor.lookup_typing_time != 0 &&
      (cursor_moved || timer_seconds() - editor.lookup_typing_time > 2.5)) {
    editor.lookup_typing = 0;
    editor.lookup_typing_time = 0;
    state.need_update = -1;
    changed = true;
  }
  return changed;
}

void slice_edit_detail(SliceEditState& editor, Slice* tree, Slice* slice) {
  if (!slice) return;
  Slice* root = FindRootSlice(tree ? tree : slice);
  // Set for the whole visit and cleared on leaving, so the global never keeps pointing at a slice
  // that may be deleted later.
  timed_slice = slice;
  std::vector<BasicMenuItem> items;
  SliceDetailRows rows;
  MenuState state;
  MenuOptions options;
  options.edged = -1;
  options.highlight = -1;
  state.pt = slice_detail_remembered_row;
  // Makes the first pass build the rows, as there are none yet.
  state.need_update = -1;
  setkeys();
  while (true) {
    setwait(55);
    setkeys(true);
    if (keyval(-9) > 1 || modal_dialog_unanswerable()) break;
    if (keyval(kF1) > 1) {
      std::string key = "detail";
      // The rules are still empty on the first pass, hence the bounds check. A row with the key
      // "extra_length" opens "sliceedit_extra_length"; rows without a key fall back to the general
      // page.
      if (state.pt >= 0 && state.pt < static_cast<int32_t>(rows.rules.size()) &&
          !rows.rules[state.pt].helpkey.empty())
        key = rows.rules[state.pt].helpkey;
      sliceedit_prompts.help("sliceedit_" + key);
    }
    if (keyval(kTab) > 1) {
      // Tab closes all sections if at least one is open, and opens all of them otherwise.
      const bool any = std::any_of(std::begin(editor.section_expanded),
                                   std::end(editor.section_expanded), [](int32_t f) { return f != 0; });
      for (int32_t& f : editor.section_expanded) f = any ? 0 : -1;
      state.need_update = -1;
    }
    if (UpdateSliceTreeRootSize(true)) state.need_update = -1;
    if (editor.section_expanded[secMetadata] && timed_slice_stopwatch.smoothed_updated) {
      // Cleared so that each new timing causes one rebuild, and only while the metadata section is
      // open to show it.
      timed_slice_stopwatch.smoothed_updated = 0;
      state.need_update = -1;
    }
    // Before the first rebuild there are no rows to clamp the remembered
    // cursor against.
    const bool moved = !items.empty() && handle_menu_cursor(state, items, -2, -3);
    if (editor.force_refresh || state.need_update) {
      editor.force_refresh = 0;
      slice_edit_detail_refresh(items, editor, state, options, slice, rows);
      state.need_update = 0;
    }
    // Row 0 leaves the editor, so it is tested before the keys reach the rules.
    if (state.pt == 0 && slice_editor_enter_or_click(state)) break;
    slice_edit_detail_keys(editor, state, slice, rows.rules, moved);
    slice_editor_common_keys(editor, root, state, true);
    if (keyval(kF6) > 1) {
      slice_editor_drag_xy(slice_position_fields(root), nullptr, root, editor.editor_root,
                           editor.show_ants, "", "sliceedit_xy_viewport");
    } else {
      const MouseInfo* mouse = readmousestate();
      if (mouse && (mouse->dragging & kMouseRight)) {
        // The root moves by the distance since the last mouse reading: from lastx 100 to x 104
        // adds 4.
        root->X += mouse->x - mouse->lastx;
        root->Y += mouse->y - mouse->lasty;
      }
    }
    int32_t ticks = get_tickcount();
    const XYPair page = editor_page_size();
    drawhighlightbox(vpage, -2, ticks, 0, 0, page.w, page.h);
    UpdateSliceVars(editor.editor_root, true);
    // Done whatever hide_mode is, because the outline below may be drawn even when DrawSlice is
    // skipped.
    RefreshSliceScreenPos(slice);
    // Mode 2 hides the slices, mode 3 hides the menu, and mode 1 keeps both but draws the menu
    // without its fuzzy background.
    if (editor.hide_mode != 2) DrawSlice(editor.editor_root, vpage);
    if (editor.show_ants) draw_slice_ants(slice, vpage);
    if (editor.hide_mode != 3) {
      options.bgfuzz = editor.hide_mode != 1 ? -1 : 0;
      standardmenu(items, state, 4, 4, vpage, options);
    }
    setvispage(vpage);
    slice_editor_autosnap();
    dowait();
  }
  slice_detail_remembered_row = state.pt;
  timed_slice = nullptr;
  // Its pointer leads into this slice; if that memory were reused for another value, the old text
  // would show up in that value's caption.
  percent_typing = {};
}
