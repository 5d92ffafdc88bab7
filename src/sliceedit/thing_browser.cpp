/*
 * Supplies the browser's screen and plank list, and the default behaviour subclasses override.
 * open() stores the mode flags, loads the slice tree, sets up the plank menu state and calls
 * build_thing_list(), which makes one plank per id and drops those the filter rejects. The id
 * travels in the plank's extra element 0, where the modal loop reads it back. Slice pointers taken
 * before a rebuild or close() may be dead afterwards, so thinglist, ps and plank lists must be
 * refreshed with the tree.
 */
#include "sliceedit/thing_browser.h"

#include <algorithm>
#include <cctype>

#include "backends/keyqueries.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_sliceedit.h"
#include "core/strutil.h"
#include "core/timers.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "menus/plank_menus.h"
#include "sliceedit/editor_prompts.h"
#include "slices/planks.h"
#include "slices/slice.h"
#include "slices/slice_search.h"
#include "slices/slice_context.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/grid_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/slice_io.h"
#include "slices/types/text_slice.h"
#include "storage/folders.h"

namespace {

constexpr int kF1 = 59, kF6 = 64, kCtrl = 29, kShift = 97, kHome = 71, kPgUp = 73, kPgDn = 81;
constexpr int kDelete = 83, kBackspace = 14, kAnyEnter = 120, kSpace = 57, kE = 18, kN = 49;
constexpr int kF = 33;
constexpr int kMouseLeft = 1, kMouseRight = 2;
constexpr int32_t kUiMenuItem = -2;   // UI colour 1
// Stands for no id. The default lowest_id() never goes below -1, so this cannot equal a listed id.
constexpr int32_t kNoId = std::numeric_limits<int32_t>::min();

// Bit 0 of keyval() means held and higher bits mean a fresh press, so a value of 1 is a key that
// is down but not new.
bool new_press(int code) { return keyval(code) > 1; }
bool held(int code) { return (keyval(code) & 1) != 0; }

std::string lcase(std::string s) {
  // The cast to unsigned char is needed because tolower() is undefined for negative char values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool contains_nocase(const std::string& text, const std::string& part) {
  return lcase(text).find(lcase(part)) != std::string::npos;
}

bool any_text_contains(Slice* s, const std::string& part) {
  if (s->SliceType == slText) {
    TextSliceData* d = GetTextSliceData(s);
    if (d && contains_nocase(d->s, part)) return true;
  }
  for (Slice* c = s->FirstChild; c; c = c->NextSibling)
    if (any_text_contains(c, part)) return true;
  return false;
}

// Searches depth first, the slice itself before its children. Empty texts among the children are
// passed over, so an empty label does not hide a later caption.
std::string first_text(Slice* s) {
  if (s->SliceType == slText) {
    TextSliceData* d = GetTextSliceData(s);
    if (d) return d->s;
  }
  for (Slice* c = s->FirstChild; c; c = c->NextSibling) {
    std::string t = first_text(c);
    if (!t.empty()) return t;
  }
  return "";
}

bool is_in(Slice* s, Slice* ancestor) {
  for (; s; s = s->Parent)
    if (s == ancestor) return true;
  return false;
}

}  // namespace

std::string thing_browser_lcase(const std::string& s) { return lcase(s); }
std::string thing_plank_text(Slice* plank) { return plank ? first_text(plank) : ""; }
// Does nothing for null or a slice that is not text, so callers may pass a lookup result straight
// in.
void thing_browser_set_text(Slice* s, const std::string& text) {
  if (s && s->SliceType == slText) {
    ChangeTextSlice(s, text);
    UpdateTextSliceLines(s);
  }
}

namespace {

void set_text(Slice* s, const std::string& text) {
  if (s && s->SliceType == slText) {
    ChangeTextSlice(s, text);
    UpdateTextSliceLines(s);
  }
}

// The thing planks and the fixed planks of the screen.
bool is_browser_plank(Slice* s) {
  switch (s->Lookup) {
    case SL_PLANK_HOLDER:
    case SL_EDITOR_THINGBROWSER_BACK_HOLDER:
    case SL_EDITOR_THINGBROWSER_NEW_HOLDER:
    case SL_EDITOR_THINGBROWSER_FILTER_HOLDER:
      // A hidden plank is not part of the menu, so hiding a fixed plank also takes it out of reach
      // of the cursor.
      return s->Visible != 0;
    default:
      return false;
  }
}

}  // namespace

int32_t thing_plank_id(Slice* plank) { return plank ? get_slice_extra(plank, 0) : kNoId; }

bool delete_keychord(bool allow_delete_key) {
  if (allow_delete_key && new_press(kDelete)) return true;
  return new_press(kBackspace) && held(kShift);
}

// The result has no parent: it belongs to the caller until it is attached or deleted. Box and
// label share one lookup code, so a search for the caption must also ask for slText.
Slice* thing_plank_base(const std::string& text) {
  Slice* plank = NewSliceByType(slContainer, nullptr, SL_PLANK_HOLDER);
  RectangleSliceData rd;
  rd.translucent = transOpaque;
  rd.border = -2;
  Slice* box = NewRectangleSlice(plank, rd);
  box->Lookup = SL_PLANK_MENU_SELECTABLE;
  box->Fill = 1;
  box->Visible = 0;
  TextSliceData td;
  td.s = text;
  td.col = kUiMenuItem;
  Slice* label = NewTextSlice(plank, td);
  label->Lookup = SL_PLANK_MENU_SELECTABLE;
  UpdateTextSliceLines(label);
  // Read only after the label's lines have been updated, since the plank takes its size from the
  // label.
  plank->Width = label->Width + 5;
  plank->Height = label->Height;
  return plank;
}

// By now the subclass part is gone, so the leave_browser() reached from here is the base's empty
// one. A subclass that relies on its own must be closed earlier.
ThingBrowser::~ThingBrowser() { close(); }

std::string ThingBrowser::thing_kind_name() { return "Things"; }
// Strips every trailing "s": "Backdrops" becomes "Backdrop". A kind whose singular itself ends in
// "s" needs an override.
std::string ThingBrowser::thing_kind_name_singular() {
  std::string s = thing_kind_name();
  while (!s.empty() && s.back() == 's') s.pop_back();
  return s;
}
std::string ThingBrowser::init_helpkey() { return ""; }
// The flags combine: 0 with neither, 1 with skip_zero, -1 with or_none, and 0 with both, where 0
// is then the none id.
int32_t ThingBrowser::lowest_id() { return (skip_zero ? 1 : 0) - (or_none ? 1 : 0); }
// With this default the list is empty, or holds just the none plank when or_none is set.
int32_t ThingBrowser::highest_id() { return -1; }
int32_t ThingBrowser::highest_possible_id() { return 32767; }
int32_t ThingBrowser::none_id() { return or_none ? lowest_id() : kNoId; }
void ThingBrowser::enter_browser() {}
void ThingBrowser::leave_browser() {}
Slice* ThingBrowser::create_thing_plank(int32_t id) { return thing_plank_base(thing_text_for_id(id)); }
void ThingBrowser::on_cursor_moved(int32_t, Slice*) {}
void ThingBrowser::each_tick_plank(Slice*) {}
void ThingBrowser::each_tick_selected_plank(Slice*) {}
// The return value says whether the click still counts as choosing the plank. The first button
// under the mouse decides through handle_plank_button(); with no button hit the answer is true.
// Right and bottom edges are exclusive.
bool ThingBrowser::check_plank_mouse_click(Slice* plank) {
  const MouseInfo* mouse = readmousestate();
  for (int32_t code : plank_buttons) {
    if (code == 0) continue;
    Slice* part = LookupSlice(code, plank);
    if (!part || !mouse) continue;
    if (mouse->x >= part->ScreenX && mouse->x < part->ScreenX + part->Width &&
        mouse->y >= part->ScreenY && mouse->y < part->ScreenY + part->Height) {
      // Planks outside the list have no thing id in their extra data, so the handler gets kNoId
      // for them.
      return handle_plank_button(code, is_in(plank, thinglist) ? thing_plank_id(plank) : kNoId, plank);
    }
  }
  return true;
}
void ThingBrowser::init_plank_buttons() { plank_buttons.assign(1, 0); }
// False uses up the click, so pressing a button does not also pick the plank.
bool ThingBrowser::handle_plank_button(int32_t, int32_t, Slice*) { return false; }
std::string ThingBrowser::thing_text_for_id(int32_t id) { return std::to_string(id); }
void ThingBrowser::delete_thing(int32_t) {
  sliceedit_prompts.warn("No support for deleting " + thing_kind_name() + " after the selected one.");
}

void ThingBrowser::build_thing_list() {
  const double started = timer_seconds();
  if (!thinglist) return;
  // After a build of a Grid list the "Add new" plank sits right after it.
  Slice* add_new = LookupSlice(SL_EDITOR_THINGBROWSER_NEW_HOLDER, thinglist);
  if (!add_new && thinglist->NextSibling &&
      thinglist->NextSibling->Lookup == SL_EDITOR_THINGBROWSER_NEW_HOLDER)
    add_new = thinglist->NextSibling;
  if (add_new) {
    // Taken out of the tree first so that clearing the list does not delete it; the same slice is
    // put back after the build.
    OrphanSlice(add_new);
    Slice* label = LookupSlice(SL_PLANK_MENU_SELECTABLE, add_new, slText);
    if (label) set_text(label, "Add new " + lcase(thing_kind_name_singular()));
  }
  if (root && LookupSlice(SL_EDITOR_THINGBROWSER_THINGLIST, root) == thinglist)
    plank_menu_clear(root, SL_EDITOR_THINGBROWSER_THINGLIST);
  else
    DeleteSliceChildren(thinglist);
  // Starts again for each build, since a filter may have removed the largest plank. The minimum of
  // 1 also keeps the column division valid.
  plank_size = XYPair{1, 1};
  for (int32_t id = lowest_id(); id <= highest_id(); ++id) {
    Slice* plank = create_thing_plank(id);
    if (!plank) {
      showbug("create_thing_plank returned NULL!");
      break;
    }
    plank->Clip = 1;
    // Looks at any text on the plank, ignoring case. With plain numbers as captions, "1" keeps 1,
    // 10 and 21, and a "NONE" plank is dropped.
    if (!filter_text.empty() && !any_text_contains(plank, filter_text)) {
      DeleteSlice(&plank, 0);
      continue;
    }
    SetSliceParent(plank, thinglist);
    // Overrides whatever code the subclass left: the menu and the loop recognise a thing plank by
    // this code, and its id by extra element 0.
    plank->Lookup = SL_PLANK_HOLDER;
    set_slice_extra(plank, 0, id);
    plank_size.x = std::max(plank_size.x, plank->Width);
    plank_size.y = std::max(plank_size.y, plank->Height);
  }
  thinglist->Height = plank_size.y;
  if (thinglist->SliceType == slGrid) {
    // Must come before columns(), which reads the count this stores in the grid.
    build_columns();
    const int32_t cols = columns();
    // Rounds up: 10 planks in 4 columns give (10 + 3) / 4 = 3 rows. An empty list still counts as
    // one row, so the "Add new" plank is placed below it.
    const int32_t rows = std::max(1, (thinglist->NumChildren + cols - 1) / cols);
    // The list holds every row, so that its scroll parent can show them.
    thinglist->Height = plank_size.y * rows;
    if (add_new) {
      InsertSliceAfter(thinglist, add_new);
      add_new->Y = thinglist->Y + thinglist->Height;
    }
  } else if (add_new) {
    SetSliceParent(add_new, thinglist);
  }
  if (root) DrawSlice(root, vpage);
  const double ms = (timer_seconds() - started) * 1000.0;
  if (ms > 250.0)
    debug(thing_kind_name() + ": build_thing_list() took " + std::to_string(static_cast<int>(ms)) + "ms");
}

int32_t ThingBrowser::columns() {
  if (!thinglist || thinglist->SliceType != slGrid) return 1;
  GridSliceData* d = GetGridSliceData(thinglist);
  return d ? std::max(1, d->cols) : 1;
}

void ThingBrowser::build_columns() {
  if (!thinglist || thinglist->SliceType != slGrid) return;
  // Whole planks only: a list 320 wide with planks 50 wide gets 6 columns. A plank wider than the
  // list still gets one.
  const int32_t cols = std::max(1, thinglist->Width / std::max(1, plank_size.x));
  const int32_t rows = (thinglist->NumChildren + cols - 1) / cols;
  ChangeGridSlice(thinglist, std::max(1, rows), cols);
}

std::vector<Slice*> ThingBrowser::planks() {
  std::vector<Slice*> out;
  if (root) find_all_planks(ps, root, out);
  return out;
}

// Closes an earlier screen first, so it may be called again on the same object. filter_text is not
// reset, so a filter carries over. The flags must be set before the build, because lowest_id() and
// none_id() depend on them.
void ThingBrowser::open(bool or_none_, bool can_edit_, bool skip_zero_) {
  close();
  or_none = or_none_ ? -1 : 0;
  skip_zero = skip_zero_ ? -1 : 0;
  can_edit = can_edit_ ? -1 : 0;
  helpkey = init_helpkey();
  root = NewSliceByType(slContainer);
  const std::string file = finddatafile(thingbrowser_slice_file, false);
  // A failed load is only logged, and the set-up goes on with what root holds.
  if (file.empty() || !sliceloadfromfile(root, file)) debug("thingbrowser: could not load " + file);
  // The browser covers the page it draws on (the loaded top slice fills
  // a parent it does not have).
  root->Fill = 0;
  if (Frame* page = vpage_frame(vpage)) {
    root->Width = page->w;
    root->Height = page->h;
  } else {
    const XYPair res = get_resolution();
    root->Width = res.x;
    root->Height = res.y;
  }
  init_plank_buttons();
  enter_browser();
  ps = PlankMenuState{};
  ps.m = root;
  ps.is_plank = is_browser_plank;
  thinglist = LookupSliceSafe(SL_EDITOR_THINGBROWSER_THINGLIST, root);
  // Comes before the build, which reads the list's width to choose the number of columns.
  RefreshSliceTreeScreenPos(root);
  build_thing_list();
  // Done after the build, which takes the plank out and puts it back. Rebuilds reuse the same
  // slice, so it stays hidden.
  if (!can_edit) {
    for (Slice* s = LookupSlice(SL_EDITOR_THINGBROWSER_NEW_HOLDER, root); s;
         s = LookupSlice(SL_EDITOR_THINGBROWSER_NEW_HOLDER, root, -1, s))
      s->Visible = 0;
  }
}

// May be called repeatedly: without a root it does nothing, so leave_browser() runs once per
// open(). The pointers are reset because they lead into the deleted tree.
void ThingBrowser::close() {
  if (!root) return;
  leave_browser();
  DeleteSlice(&root, 0);
  thinglist = nullptr;
  ps = PlankMenuState{};
}
