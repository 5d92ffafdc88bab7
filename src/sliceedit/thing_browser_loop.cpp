// ThingBrowser.browse: the browser's modal loop.
#include <algorithm>

#include "backends/keyqueries.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_sliceedit.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "menus/plank_menus.h"
#include "menus/modal_keys.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/thing_browser.h"
#include "slices/planks.h"
#include "slices/slice.h"
#include "slices/slice_search.h"
#include "slices/slice_context.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "storage/folders.h"

namespace {

constexpr int kF1 = 59, kF6 = 64, kCtrl = 29, kShift = 97, kHome = 71, kPgUp = 73, kPgDn = 81;
constexpr int kAnyEnter = 120, kSpace = 57, kE = 18, kN = 49, kF = 33;
constexpr int kMouseLeft = 1, kMouseRight = 2;
// The count must exceed 18, so at 55 ms a tick the query is dropped on the 19th idle tick, after
// 1045 ms.
constexpr int kQueryIdleTicks = 18;   // about a second without typing ends a query

bool new_press(int code) { return keyval(code) > 1; }
bool held(int code) { return (keyval(code) & 1) != 0; }

int index_of(const std::vector<Slice*>& list, Slice* s) {
  auto it = std::find(list.begin(), list.end(), s);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool inside(Slice* s, Slice* ancestor) {
  for (; s; s = s->Parent)
    if (s == ancestor) return true;
  return false;
}

}  // namespace

std::string thingbrowser_editor_file() { return finddatafile(thingbrowser_slice_file, false); }

// Each tick moves the cursor by keys, wheel, typing and mouse, then acts on the plank it ended on,
// then repaints. An exit sets result and leaves the loop, so that close() runs on the way out.
int32_t ThingBrowser::browse(int32_t& start_id, bool or_none_, const ThingEditor& editor,
                             int32_t edit_mode, bool skip_zero_) {
  or_none = or_none_ ? -1 : 0;
  skip_zero = skip_zero_ ? -1 : 0;
  const bool editing = static_cast<bool>(editor);
  bool entered_to_add = false;
  // An id past the end means "add a new one" when there is an editor. Without one it is clamped,
  // and the caller sees that because start_id is a reference.
  if (start_id > highest_id()) {
    if (editing) {
      entered_to_add = true;
    } else {
      debug(thing_kind_name() + " thingbrowser entered with out-of-range start_id=" +
            std::to_string(start_id));
      start_id = highest_id();
    }
  }
  open(or_none_, editing, skip_zero_);
  Slice* indicator = LookupSlice(SL_EDITOR_THINGBROWSER_MODE_INDICATOR, root);
  thing_browser_set_text(indicator, (editing && edit_mode != 0 ? "Editing " : "Browsing ") +
                                        thing_kind_name());
  Slice* noscroll = LookupSlice(SL_EDITOR_THINGBROWSER_NOSCROLL_AREA, root);
  Slice* back = LookupSlice(SL_EDITOR_THINGBROWSER_BACK_HOLDER, root);
  Slice* filter_holder = LookupSlice(SL_EDITOR_THINGBROWSER_FILTER_HOLDER, root);
  Slice* type_query = LookupSlice(SL_EDITOR_THINGBROWSER_TYPE_QUERY, root);
  Slice* filter_shown = LookupSlice(SL_EDITOR_THINGBROWSER_FILTER_TEXT, root);

  std::vector<Slice*> menu = planks();
  Slice* current = nullptr;
  auto find_current = [&] {
    menu = planks();
    // Null when the filter has removed the plank of start_id; users of current have to allow for
    // that.
    current = find_plank_by_extra(ps, 0, start_id, thinglist);
  };
  ps.cur = top_left_plank(ps, root);
  find_current();
  if (current) ps.cur = current;
  // After a rebuild the cursor goes back to the plank at its old place.
  auto rebuild = [&](int32_t move_to_id, bool by_id) {
    // The old position must be looked up before the build, while menu still lists the planks the
    // cursor pointer came from.
    const int old = std::max(0, index_of(menu, ps.cur));
    build_thing_list();
    menu = planks();
    ps.cur = nullptr;
    if (by_id) ps.cur = find_plank_by_extra(ps, 0, move_to_id, thinglist);
    // Falls back to the old place, limited to the last plank: after the last of 5 is removed,
    // index 4 becomes 3.
    if (!ps.cur && !menu.empty()) ps.cur = menu[std::min<size_t>(old, menu.size() - 1)];
    // May point to a plank the build deleted; the next hover update sets it again.
    ps.hover = nullptr;
    find_current();
  };
  // Planks that are gone (the cursor off every plank) have no state to set.
  auto plank_state = [&](Slice* plank, int32_t state) {
    if (plank) set_plank_state(ps, plank, state);
  };
  DrawSlice(root, vpage);
  update_plank_scrolling(ps);

  int32_t result = start_id;
  bool done = false;
  std::string query;
  int query_idle = 0;
  XYPair last_res = get_resolution();
  bool add_now = entered_to_add;
  setkeys(true);
  while (!done) {
    setwait(55);
    setkeys(true);
    // Used only for the comparison near the end of the tick. A rebuild may delete this plank, so
    // it must not be dereferenced.
    Slice* before = ps.cur;
    if (get_resolution() != last_res) {
      last_res = get_resolution();
      root->Width = last_res.x;
      root->Height = last_res.y;
      RefreshSliceTreeScreenPos(root);
      update_plank_scrolling(ps);
    }
    if (keyval(-9) > 1 || modal_dialog_unanswerable()) {
      result = start_id;
      break;
    }
    if (new_press(kF6)) {
      const std::string file = thingbrowser_editor_file();
      edit_slice_tree(root, -1, file.empty() ? thingbrowser_slice_file : file, false, true, nullptr);
      // The slice editor works on the live tree, so the planks are listed again afterwards.
      menu = planks();
    }
    // Only noted here. The filter plank sets the same flag further down, and one prompt near the
    // end of the tick serves both.
    bool ask_filter = held(kCtrl) && new_press(kF);
    if (new_press(kF1) && !helpkey.empty()) sliceedit_prompts.help(helpkey);
    // Clears the states painted in the last tick before the cursor and hover move; the new ones
    // are set just before drawing.
    for (Slice* p : {ps.cur, ps.hover, current}) plank_state(p, plankNormal);

    // Keyboard movement over the plank menu: within the list or the fixed
    // area first, the whole menu when that did not move the cursor.
    const bool on_thing = ps.cur && thinglist && ps.cur->Parent == thinglist &&
                          ps.cur->Lookup == SL_PLANK_HOLDER;
    if (on_thing) {
      Slice* const was = ps.cur;
      if (new_press(kHome)) {
        // Home goes to the first plank of the list, and from there to the first of the whole
        // screen.
        Slice* list_top_left = top_left_plank(ps, thinglist);
        ps.cur = ps.cur == list_top_left ? top_left_plank(ps, root) : list_top_left;
      } else if (keyval(-4) > 1 && thing_plank_id(ps.cur) == lowest_id()) {
        plank_menu_end(ps);
      } else if (!plank_keyboard_nav(ps, thinglist)) {
        if (keyval(-2) > 1) ps.cur = top_left_plank(ps, root);
        else if (keyval(-3) > 1 || keyval(-5) > 1) ps.cur = top_left_plank(ps, thinglist);
      }
      if (ps.cur == was) {
        // With false only Shift+Backspace deletes, not the Delete key. It is tested only on ticks
        // in which the cursor did not move.
        if (delete_keychord(false)) {
          delete_thing(thing_plank_id(ps.cur));
          rebuild(0, false);
        } else {
          plank_keyboard_nav(ps);
        }
      }
    } else if (ps.cur && noscroll && inside(ps.cur, noscroll)) {
      if (keyval(kPgUp) > 1 || keyval(kPgDn) > 1) {
        if (Slice* list_top_left = thinglist ? top_left_plank(ps, thinglist) : nullptr)
          ps.cur = list_top_left;
      } else if (!plank_keyboard_nav(ps, noscroll)) {
        if (keyval(-2) > 1 || keyval(-4) > 1) plank_menu_end(ps);
        else plank_keyboard_nav(ps);
      }
    } else {
      plank_keyboard_nav(ps);
    }

    plank_menu_roll_wheel(ps, 30);
    // Select by typing: the next plank whose text starts with the query.
    const std::string typed = getinputtext();
    bool space_starts_query = false;
    if (!typed.empty()) {
      // Space is both text and a use key. This remembers that it began a query, so that the same
      // press does not also activate the plank.
      space_starts_query = query.empty() && typed[0] == ' ';
      query += typed;
      query_idle = 0;
      // A lone space moves nothing, but it stays in the query for the next letters.
      if (query != " ") {
        const std::string q = thing_browser_lcase(query);
        // The search starts at the cursor's own plank and wraps, so a longer query keeps a plank
        // that still matches. From plank 5 of 0 to 20, "1" goes to 10 and "12" then to 12.
        const int at = std::max(0, index_of(menu, ps.cur));
        for (size_t k = 0; k < menu.size(); ++k) {
          Slice* p = menu[(at + k) % menu.size()];
          if (thing_browser_lcase(thing_plank_text(p)).rfind(q, 0) == 0) {
            ps.cur = p;
            break;
          }
        }
      }
    } else if (!query.empty() && ++query_idle > kQueryIdleTicks) {
      query.clear();
    }
    const MouseInfo* mouse = readmousestate();
    if (mouse) {
      plank_menu_update_hover(ps);
      // A held left button drags the cursor along. A right click moves it too, so the pick/edit
      // choice below is about the plank under the mouse.
      if (ps.hover && ((mouse->buttons & kMouseLeft) || (mouse->clicks & kMouseRight))) ps.cur = ps.hover;
    }

    // Runs the caller's editor and acts on the id it returns. For an addition the id passed in is
    // replaced by the next free one. It may set done, so callers test that before going on, and it
    // may rebuild the list, which invalidates plank pointers.
    auto edit = [&](int32_t id, bool addition) {
      if (!editing) return;
      if (addition) {
        // The list is full once highest_id() equals highest_possible_id().
        if (highest_possible_id() < highest_id() + 1) {
          sliceedit_prompts.warn("There are already " + std::to_string(highest_possible_id()) + " " +
                                 thing_kind_name() + ", which is the most " + thing_kind_name() +
                                 " you can have.");
          if (entered_to_add) {
            result = -1;
            done = true;
          }
          return;
        }
        id = highest_id() + 1;
      }
      const int32_t got = editor(id);
      // The caller came only to add, so giving up closes the browser with -1 instead of showing
      // the list.
      if (got == -1 && entered_to_add) {
        result = -1;
        done = true;
        return;
      }
      if (got < 0) {
        // Nothing was kept, but the list is still rebuilt and the cursor returns to its old place.
        rebuild(0, false);
      } else if (addition && edit_mode == 0) {
        // In mode 0 the browser is for picking, so a newly made thing counts as the choice.
        result = got;
        done = true;
        return;
      } else {
        rebuild(got, true);
      }
      find_current();
    };
    if (add_now) {
      add_now = false;
      edit(0, true);
      // Cleared after the first addition, so that giving up a later one stays in the browser.
      entered_to_add = false;
      if (done) break;
    }

    const int32_t cur_id = on_thing ? thing_plank_id(ps.cur) : 0;
    if (mouse && (mouse->clicks & kMouseRight) && ps.cur && ps.cur->Parent == thinglist &&
        ps.cur->Lookup == SL_PLANK_HOLDER && editing && edit_mode != -1 &&
        thing_plank_id(ps.cur) != none_id()) {
      const int32_t id = thing_plank_id(ps.cur);
      const std::string name = thing_kind_name_singular() + " " + std::to_string(id);
      // Any answer other than the two entries falls through and changes nothing.
      const int choice = sliceedit_prompts.multichoice("", {"Pick " + name, "Edit " + name}, 0, -1, "");
      if (choice == 0) {
        result = id;
        break;
      }
      if (choice == 1) edit(id, false);
      if (done) break;
    }
    // The order of the tests matters: the button handler has side effects, so it runs last and
    // only for a fresh left click on the plank under both cursor and mouse.
    const bool clicked = mouse && (mouse->clicks & kMouseLeft) && ps.cur && ps.cur == ps.hover &&
                         check_plank_mouse_click(ps.cur);
    // A Space (a use key too) that starts a typed query is text only.
    const bool by_space_alone = space_starts_query && !new_press(kAnyEnter) && !clicked;
    if (ps.cur && !by_space_alone &&
        (keyval(-6) > 1 || new_press(kAnyEnter) || new_press(kSpace) || clicked)) {
      const bool ctrl_shift = held(kCtrl) || held(kShift);
      if (ps.cur->Lookup == SL_EDITOR_THINGBROWSER_NEW_HOLDER) {
        if (editing) edit(0, true);
      } else if (ps.cur->Parent == thinglist && ps.cur->Lookup == SL_PLANK_HOLDER) {
        const int32_t id = thing_plank_id(ps.cur);
        // Without an editor this always picks. With one, mode 0 picks on plain Enter and edits
        // with Ctrl or Shift held, while other modes edit either way.
        if (!editing || (edit_mode == 0 && !ctrl_shift)) {
          result = id;
          break;
        }
        edit(id, false);
      } else if (ps.cur == back) {
        result = start_id;
        break;
      } else if (ps.cur == filter_holder) {
        ask_filter = true;
      }
      if (done) break;
    } else if (editing && held(kCtrl) && new_press(kE) && on_thing) {
      edit(cur_id, false);
      if (done) break;
    } else if (editing && held(kCtrl) && new_press(kN)) {
      edit(0, true);
      if (done) break;
    }
    if (ask_filter) {
      std::string text = filter_text;
      if (sliceedit_prompts.string_prompt(text, "Find/Filter " + thing_kind_name(), 40)) {
        // An empty text switches the filter off. The rebuild keeps the cursor's position in the
        // menu, not its id.
        filter_text = text;
        rebuild(0, false);
      }
    }
    // The order gives priority: the cursor's state is set last, so it wins when planks coincide,
    // and the combined state still shows that the cursor is on the starting plank.
    plank_state(current, plankSpecial);
    plank_state(ps.hover, plankMouseHover);
    plank_state(ps.cur, ps.cur && ps.cur == current ? plankSelSpecial : plankSel);
    // Walks menu, so a rebuild must have refreshed it by now, as rebuild() does. The cursor's
    // plank is left out because it gets its own tick.
    for (Slice* p : menu)
      if (p != ps.cur) each_tick_plank(p);
    if (ps.cur) each_tick_selected_plank(ps.cur);
    // Repeated each tick because a change of resolution can alter the list's width.
    if (thinglist && thinglist->SliceType == slGrid) build_columns();
    if (ps.cur != before) {
      update_plank_scrolling(ps);
      // Reports -1 for a plank outside the list. The none plank can have that id too, so an
      // override should look at the plank, which may be null.
      on_cursor_moved(ps.cur && inside(ps.cur, thinglist) && ps.cur->Lookup == SL_PLANK_HOLDER
                          ? thing_plank_id(ps.cur)
                          : -1,
                      ps.cur);
    }
    thing_browser_set_text(filter_shown,
                           filter_text.empty() ? "" : "Showing Only: *" + filter_text + "*");
    thing_browser_set_text(type_query, query);
    clear_page(vpage);
    DrawSlice(root, vpage);
    setvispage(vpage);
    slice_editor_autosnap();
    dowait();
  }
  // Reached from every exit of the loop, so leave_browser() undoes what enter_browser() set up.
  close();
  return result;
}
