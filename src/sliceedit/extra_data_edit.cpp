/*
 * Turns a slice's context variables and extra integers into rows for the detail editor, and runs a
 * full-screen editor for the extra array. The context rows carry pointers to the variables
 * themselves, so the detail editor's key handling writes straight into the slice, while the extra
 * rows carry only actions. The full-screen editor works on the array through its handle, and
 * rebuilds its captions after each change, because cursor rows are translated to array indexes by
 * position. A missing array counts as three zeros throughout.
 */
#include "sliceedit/extra_data_edit.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "backends/keyqueries.h"
#include "core/array_convert.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_game.h"
#include "core/strutil.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/list_menus.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "slices/slice.h"
#include "slices/slice_context.h"

namespace {

constexpr int kF1 = 59, kAlt = 119;
constexpr int kMaxNameLength = 40;
constexpr int kUiDisabled = 2;   // "Disabled menu item"
// Bottom edge at the bottom of the page.
constexpr int32_t kRelEndAligned = 80800000;

// A null array stands for the default three entries, so callers can show a slice that never had an
// array allocated without creating one.
int32_t length_of(TypedArray extra) { return extra ? array_length(extra) : 3; }

}  // namespace

// The setters replace the kind along with the value and empty the field the new kind doesn't use,
// so no stale number or string is left behind. When no variable can be obtained, nothing is
// written.
void set_context_var(Slice* slice, const std::string& name, int32_t value) {
  if (SliceContextVar* v = getorcreate_contextvar(slice, name)) {
    v->kind = ctxvarInt;
    v->int_value = value;
    v->str_value.clear();
  }
}

void set_context_var(Slice* slice, const std::string& name, const std::string& value) {
  if (SliceContextVar* v = getorcreate_contextvar(slice, name)) {
    v->kind = ctxvarString;
    v->int_value = 0;
    v->str_value = value;
  }
}

void set_context_var_bool(Slice* slice, const std::string& name, bool value) {
  if (SliceContextVar* v = getorcreate_contextvar(slice, name)) {
    v->kind = ctxvarBool;
    // True is stored as -1, which matches the -1 to 0 bounds that context_data_rows gives a Bool
    // row.
    v->int_value = value ? -1 : 0;
    v->str_value.clear();
  }
}

std::string context_var_value_text(const SliceContextVar& var) {
  switch (var.kind) {
    case ctxvarBool: return var.int_value ? "YES" : "NO";
    case ctxvarInt: return std::to_string(var.int_value);
    case ctxvarString: return var.str_value;
    default: return "";
  }
}

std::string clean_context_var_name(const std::string& name) {
  std::string clean = sanitize_identifier(name, false, false);
  // The cast to unsigned char is needed because tolower is undefined for negative char values
  // other than EOF.
  for (char& c : clean) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Cut last, so the limit of 40 applies to the cleaned name rather than to what was typed.
  if (clean.size() > kMaxNameLength) clean.resize(kMaxNameLength);
  return clean;
}

bool add_context_variable_prompt(Slice* slice) {
  if (!slice) return false;
  std::string name;
  if (!sliceedit_prompts.string_prompt(name, "Context variable name?", kMaxNameLength) || name.empty())
    return false;
  name = clean_context_var_name(name);
  // A name that was typed can still end up empty here, when cleaning removes every character of
  // it.
  if (name.empty()) {
    sliceedit_prompts.overlay_message("Not a valid script identifier", 3.0);
    return false;
  }
  const int kind = sliceedit_prompts.multichoice("Variable type?", {"Bool", "Integer", "String"}, 0, -1, "");
  switch (kind) {
    case 0: set_context_var_bool(slice, name, false); return true;
    case 1: set_context_var(slice, name, 0); return true;
    case 2: set_context_var(slice, name, std::string()); return true;
    // Any other answer, such as a cancelled choice, adds nothing.
    default: return false;
  }
}

void context_data_rows(SliceDetailRows& rows, Slice* slice) {
  if (slice->Context && slice->Context->vars) {
    auto* vars = static_cast<SliceContextVar*>(slice->Context->vars);
    const int count = slice->Context->num_vars();
    for (int i = 0; i < count; ++i) {
      SliceContextVar& v = vars[i];
      const std::string caption = " " + v.name + ": " + context_var_value_text(v);
      SliceEditRule* rule = nullptr;
      if (v.kind == ctxvarBool) {
        // The rule edits int_value in place, so these rows must be built again once variables have
        // been added or removed.
        rule = &rows.add(caption, "context_var", erBool, &v.int_value, -1, 0, actDeleteContextVar);
      } else if (v.kind == ctxvarInt) {
        rule = &rows.add(caption, "context_var", erInt, &v.int_value, INT32_MIN, INT32_MAX,
                         actDeleteContextVar);
      } else {
        rule = &rows.add(caption, "context_var", erText, &v.str_value, 0, 128000, actDeleteContextVar);
      }
      // rule points at the newest element of the rows' rule vector, so it is used up before the
      // next add can move that vector.
      rule->name = v.name;
    }
  }
  rows.add(" Add new variable...", "add_context_var", erNone, nullptr, 0, 0, actAddContextVar);
}

int32_t slice_extra_length(Slice* slice) { return length_of(slice->Extra); }

void extra_data_rows(SliceDetailRows& rows, Slice* slice) {
  const int32_t length = slice_extra_length(slice);
  rows.add(" Length: " + std::to_string(length), "extra_length", erNone, nullptr, 0, 0, actExtraLength);
  // Only the first ten values get a row: with 12 values, 0 to 9 are listed and a " ..." row
  // follows. The index of each travels in the rule's lower bound, which is free because the rule
  // has no value to limit.
  for (int32_t i = 0; i < std::min(length, 10); ++i)
    rows.add(" extra " + std::to_string(i) + ": " + std::to_string(get_slice_extra(slice, i)), "extra",
             erNone, nullptr, i, 0, actExtraValue);
  if (length > 10) rows.add(" ...", "");
  rows.add(" View/edit all extra data...", "", erNone, nullptr, 0, 0, actExtraEditor);
}

std::vector<std::string> extra_editor_captions(TypedArray extra, int32_t typed_index) {
  const int32_t length = length_of(extra);
  std::vector<std::string> out{"Previous Menu", "Length: " + std::to_string(length)};
  for (int32_t i = 0; i < length; ++i) {
    std::string index = std::to_string(i);
    // One-digit indexes are padded to two characters, "7" to "7 ", so the colons line up for
    // indexes up to 99.
    if (index.size() < 2) index += std::string(2 - index.size(), ' ');
    // The default typed_index of -1 matches no entry, so nothing is highlighted.
    if (i == typed_index)
      index = "${KB" + std::to_string(nearest_master_color(120, 255, 0)) + "}" + index + "${KB-1}";
    out.push_back(index + ": " + std::to_string(extra ? get_extra_ptr(extra, i) : 0));
  }
  out.push_back("Append value");
  return out;
}

bool extra_editor_append(TypedArray* extra) {
  const int32_t length = length_of(*extra);
  if (length >= max_extra_length) {
    sliceedit_prompts.notification("Can't append, max length reached");
    return false;
  }
  // With 3 entries the array grows to 4 and the 0 goes to index 3, the old length.
  resize_extra(extra, length + 1);
  set_int_array_elem(extra, length, 0);
  return true;
}

void edit_extra_data(TypedArray* extra) {
  // From here on the array exists, so the loop may call array_length and get_extra_ptr on it
  // directly.
  if (!*extra) resize_extra(extra, 3);
  MenuState state;
  MenuOptions opts;
  std::vector<BasicMenuItem> items;
  opts.fullscreen_scrollbar = -1;
  int32_t shown_index = -1;
  auto refresh = [&] {
    items.clear();
    for (const std::string& c : extra_editor_captions(*extra, shown_index)) {
      BasicMenuItem item;
      item.text = c;
      items.push_back(item);
    }
    // The cursor is carried over the setup call and clamped to the new list: 3 entries make 6
    // rows, so pt ends up between 0 and 5.
    const int32_t pt = state.pt;
    setup_menustate_for_list(state, items, opts);
    state.pt = std::clamp(pt, 0, static_cast<int32_t>(items.size()) - 1);
    correct_menu_state(state);
  };
  refresh();
  setkeys();
  while (true) {
    setwait(55);
    setkeys();
    if (keyval(-9) > 1 || modal_dialog_unanswerable()) break;
    if (keyval(kF1) > 1) sliceedit_prompts.help("sliceedit_extradata");
    // Read again on each tick, since the tick before may have resized the array.
    const int32_t length = array_length(*extra);
    // Rows: 0 "Previous Menu", 1 "Length: ", 2.. the entries, last "Append value".
    const int32_t row = state.pt - 2;
    bool changed = false;
    const bool typing_index = keyval(kAlt) & 1;
    if (typing_index) {
      // From the two rows above the entries, typing starts at index 0. The upper limit is length
      // itself, not length - 1, so the "Append value" row can be reached too.
      int32_t index = std::max(0, row);
      if (int_value_grabber(index, 0, length)) {
        state.pt = index + 2;
        correct_menu_state(state);
      }
    } else {
      handle_menu_cursor(state, items, -2, -3);
      const int32_t r = state.pt - 2;
      if (r == -2) {
        if (slice_editor_enter_or_click(state)) break;
      } else if (r == -1) {
        int32_t len = length;
        if (int_value_grabber(len, 0, max_extra_length) && len != length) {
          resize_extra(extra, std::clamp(len, 0, max_extra_length));
          changed = true;
        }
      } else if (r == length) {
        if (slice_editor_enter_or_click(state) && extra_editor_append(extra)) {
          // Keeps the cursor on "Append value", which moved down by one: with 3 entries it was row
          // 5, with 4 it is row 6. Repeated presses therefore go on appending.
          state.pt += 1;
          changed = true;
        }
      } else if (r >= 0) {
        int32_t v = get_extra_ptr(*extra, r);
        if (int_value_grabber(v, INT32_MIN, INT32_MAX)) {
          set_int_array_elem(extra, r, v);
          changed = true;
        }
      }
    }
    // While Alt is held the index being typed stands out on its row.
    const int32_t index_now = typing_index ? std::max(0, state.pt - 2) : -1;
    // Captions are rebuilt only when a value, the length or the highlighted index differs from
    // what is shown; releasing Alt gives -1 and so removes the highlight.
    if (changed || index_now != shown_index) {
      shown_index = index_now;
      refresh();
    }
    clear_page(vpage);
    textcolor(uilook[kUiDisabled], 0);
    printstr("Hold Alt to type index", 2, kRelEndAligned, vpage);
    standardmenu(items, state, 4, 4, vpage, opts);
    setvispage(vpage);
    dowait();
  }
}
