/*
 * Lists the lookup codes a slice may take, lets the author pick one and edits the user-defined
 * names in place. lookup_browser_rows builds the rows once; afterwards the loop patches captions
 * and appends rows itself, so items and lookup_names must grow together. The index of a name in
 * lookup_names is its code, and index 0 stays empty because code 0 means "None". Every way out of
 * the loop passes through lookup_browser_save_names, and the function returns the picked code or
 * the one it was given.
 */
#include "sliceedit/lookup_browser.h"

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_debug.h"
#include "core/needs_gamedata.h"
#include "core/strutil.h"
#include "gfx/primitives.h"
#include "menus/list_menus.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/slice_editor.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"

namespace {

constexpr int kSpace = 57, kF1 = 59;
constexpr int kMaxName = 70;
constexpr int kUiText = 13;

// The special codes in the order the browser lists them for the engine's
// own slice files.
std::vector<int32_t> all_special_codes() {
  std::vector<int32_t> codes{-100};
  for (int c = -200; c >= -208; --c) codes.push_back(c);
  codes.push_back(-300);
  codes.push_back(-301);
  for (int c = -400; c >= -413; --c) codes.push_back(c);
  // This run is spelled out because it isn't in numeric order: -100016 to -100019, for instance,
  // come between -100004 and -100005.
  for (int c : {-100000, -100001, -100002, -100003, -100004, -100016, -100017, -100018, -100019,
                -100005, -100006, -100007, -100021, -100008, -100009, -100020, -100010, -100011,
                -100012, -100013, -100014, -100015})
    codes.push_back(c);
  for (int c = -101000; c >= -101015; --c) codes.push_back(c);
  for (int c = -102000; c >= -102029; --c) codes.push_back(c);
  codes.push_back(-102100);
  codes.push_back(-102200);
  for (int c = -200100; c >= -200129; --c) codes.push_back(c);
  return codes;
}

SimpleMenuItem row(const std::string& caption, int32_t code) {
  SimpleMenuItem item;
  item.text = caption;
  item.data = code;
  return item;
}

SimpleMenuItem header(const std::string& caption) {
  SimpleMenuItem item;
  item.text = caption;
  // Headers share -1 with "Previous Menu...", so code that looks for a row by its data must check
  // unselectable as well.
  item.data = -1;
  item.unselectable = -1;
  item.col = uilook[kUiText];
  return item;
}

std::string marked(const std::string& caption, int32_t code, int current) {
  // The current code gets an arrow-like marker and the others a blank, so all captions start in
  // the same column.
  return std::string(1, code == current ? '\x1a' : ' ') + caption;
}

}  // namespace

LookupBrowserRows lookup_browser_rows(SliceEditState& editor, Slice* slice,
                                      const std::vector<std::string>& lookup_names,
                                      int current_code) {
  LookupBrowserRows out;
  auto& items = out.items;
  items.push_back(row("Previous Menu...", -1));
  if (slice) {
    items.push_back(row(marked("None", 0, current_code), 0));
    bool headed = false;
    for (const SpecialLookupCode& c : editor.special_codes) {
      if (!special_code_kindlimit_check(c.kindlimit, slice->SliceType, slice)) continue;
      // The header is added only when the first code passes the kind check, so a slice without
      // fitting codes gets no empty section.
      if (!headed) items.push_back(header("Special Lookup Codes"));
      headed = true;
      items.push_back(row(marked(c.name, c.code, current_code), c.code));
    }
  }
  if (editor.collection_kind == -1) {
    items.push_back(header("All Special Lookup Codes"));
    for (int32_t code : all_special_codes())
      items.push_back(row(marked(SpecialLookupCodeName(code), code, current_code), code));
  }
  items.push_back(header("User Defined Lookup Codes"));
  // Starts at 1 because element 0 is the unused name behind "None".
  for (size_t i = 1; i < lookup_names.size(); ++i)
    items.push_back(row(marked(lookup_names[i], static_cast<int32_t>(i), current_code),
                        static_cast<int32_t>(i)));
  return out;
}

bool lookup_browser_save_names(std::vector<std::string>& lookup_names) {
  tidy_lookup_names(lookup_names);
  // Tidying may leave the vector empty, and the next line needs element 0 to exist.
  if (lookup_names.empty()) lookup_names.assign(1, "");
  lookup_names[0].clear();
  if (linked_to_editor()) return true;
  const std::string path = slice_lookup_names_path();
  if (path.empty()) return true;
  return write_lookup_names(lookup_names, path);
}

int lookup_code_browser(SliceEditState& editor, Slice* slice, std::vector<std::string>& lookup_names,
                        int current_code) {
  if (lookup_names.empty()) lookup_names.assign(1, "");
  std::vector<SimpleMenuItem> items = lookup_browser_rows(editor, slice, lookup_names, current_code).items;
  MenuState state;
  MenuOptions opts;
  opts.wide = 9999;
  std::vector<BasicMenuItem> basic(items.begin(), items.end());
  setup_menustate_for_list(state, basic, opts);
  for (size_t i = 0; i < items.size(); ++i) {
    // The first match wins when a code is listed in two sections. If the code isn't listed at all,
    // the cursor stays where the setup put it.
    if (items[i].data == current_code && !items[i].unselectable) {
      state.pt = static_cast<int32_t>(i);
      break;
    }
  }
  correct_menu_state(state);
  int result = current_code;
  while (true) {
    setwait(55);
    setkeys(true);
    handle_menu_cursor(state, items, -2, -3);
    if (keyval(-9) > 1 || modal_dialog_unanswerable()) break;
    if (keyval(kF1) > 1) sliceedit_prompts.help("slice_lookup_codes");
    const bool activated = slice_editor_enter_or_click(state);
    SimpleMenuItem& cur = items[state.pt];
    // The user rows are the last ones, one per name from index 1.
    const int32_t user_start = static_cast<int32_t>(items.size() - (lookup_names.size() - 1));
    const bool user_row = state.pt >= user_start && cur.data > 0 &&
                          cur.data < static_cast<int32_t>(lookup_names.size());
    // While Space is down the picking branch is skipped even if activated is set, so here Space
    // can only serve as text for a name.
    if ((keyval(kSpace) & 1) || !activated) {
      if (user_row) {
        std::string& name = lookup_names[cur.data];
        const std::string before = name;
        // Cleaned only after a real change, so names that are merely visited stay as they were
        // loaded.
        if (strgrabber(name, kMaxName) && name != before) {
          name = sanitize_identifier(name, true, true);
          cur.text = marked(name, cur.data, current_code);
        }
        // Once the last row has a name, a blank one is added below it, so there is room for the
        // next code. With names 0 to 3 the new one gets code 4.
        if (state.pt == static_cast<int32_t>(items.size()) - 1 && !name.empty()) {
          // The two push_back calls may move the vectors' storage, so name and cur must not be
          // used after this point.
          lookup_names.push_back("");
          const int32_t code = static_cast<int32_t>(lookup_names.size()) - 1;
          items.push_back(row(marked("", code, current_code), code));
          // The cursor can't reach the new row until last includes it.
          state.last = static_cast<int32_t>(items.size()) - 1;
        }
      }
    } else {
      // "Previous Menu..." has data -1 and leaves the slice's code as it was.
      result = cur.data == -1 ? current_code : cur.data;
      break;
    }
    clear_page(vpage);
    // Copied each tick because captions and the number of rows change while names are typed.
    std::vector<BasicMenuItem> shown(items.begin(), items.end());
    standardmenu(shown, state, 4, 4, vpage, opts);
    setvispage(vpage);
    dowait();
  }
  lookup_browser_save_names(lookup_names);
  return result;
}
