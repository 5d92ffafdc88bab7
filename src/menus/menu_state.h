// Moving the cursor of any list: keys, the mouse, the visible window,
// select-by-typing, scrolling long texts and the interface sounds. The
// MenuState record itself is in core/needs_menus.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_menus.h"

struct MenuOptions;

// Screens of the engine itself (debug and editor screens, the file browser)
// raise this on entry and lower it on exit: mouse menus are always on while
// it is above 0.
extern int32_t engine_screen_count;
// The clock select-by-typing reads (seconds); tests replace it.
extern double (*typing_clock)();

// Mouse menus: the game's "/mouse/mouse_menus" setting or an engine screen,
// and only while the window has the pointer.
bool mouse_menus_on();
// The game's "/mouse/mouse_menus" setting alone: what the shop screens go by.
bool mouse_menus_setting();

// One tick of keys and mouse; true when pt or top changed.
bool handle_menu_cursor(MenuState& state, int prevkey = -2, int nextkey = -3);
// The same, skipping rows whose flag is 0 (indexed like the list, from first).
bool handle_menu_cursor(MenuState& state, const std::vector<int32_t>& selectable,
                        int prevkey = -2, int nextkey = -3);
bool handle_menu_cursor(MenuState& state, const std::vector<BasicMenuItem>& items,
                        int prevkey = -2, int nextkey = -3);
bool handle_menu_cursor(MenuState& state, const std::vector<SimpleMenuItem>& items,
                        int prevkey = -2, int nextkey = -3);
// Over a game-defined menu's items (0..last of its display order).
bool handle_menu_cursor(MenuState& state, MenuDef& menu, int prevkey = -2, int nextkey = -3);
// For cursors kept in loose integers.
bool handle_menu_cursor(int32_t& pt, int32_t& top, int32_t first, int32_t last, int32_t size,
                        int prevkey = -2, int nextkey = -3);
// A list in which nothing can be selected: the keys scroll; true when top
// changed.
bool handle_menu_scroll(MenuState& state, int prevkey = -2, int nextkey = -3);
void correct_menu_state(MenuState& state);
void menustate_autosize(MenuState& state);
// spacing, size, rect and has_rect of a list drawn with options at where
// (relative coordinates) on page (-1 the display page); items may be null.
void calc_menustate_size(MenuState& state, const MenuOptions& options, XYPair where, int page,
                         const std::vector<BasicMenuItem>* items);
void setup_menustate_for_list(MenuState& state, const std::vector<BasicMenuItem>& items,
                              const MenuOptions& options);

// spacing and size of a state showing a game-defined menu on page (-1 the
// display page).
void menustate_size_for_menudef(MenuState& state, const MenuDef& menu, int page);

// ---- Mouse ------------------------------------------------------------------------

// Many screens draw on the 320x200 view centred in a larger screen
// (compat_page_new), and their rows and boxes are in that view's
// coordinates. Such a screen keeps a MouseView alive while it runs; every hit
// test of the menus then takes the pointer from menu_mouse_pos, converted
// into the view once here. A screen drawn on the whole screen opens one at
// (0, 0) so that it reads the pointer as it is, even when it opens from a
// screen on the view.
class MouseView {
 public:
  // The screen's pixel where the page drawn on has its (0, 0).
  explicit MouseView(XYPair origin);
  ~MouseView();
  MouseView(const MouseView&) = delete;
  MouseView& operator=(const MouseView&) = delete;
  // The origin of compat_page_new's page on the current screen.
  static XYPair centred();

 private:
  XYPair saved_;
};
// The pointer in the innermost MouseView's coordinates (the screen's without
// one); (0, 0) with no mouse.
XYPair menu_mouse_pos();

bool find_menu_hover(MenuState& state);
bool update_menu_hover(MenuState& state);
void menu_mouse_select(MenuState& state);
// The row of rect under point, -1 when none (and when row_height is 0).
int rect_row_at_point(const RectType& rect, XYPair point, int row_height);
void handle_menu_mouse(MenuState& state);
void menu_wheel_scroll(MenuState& state);
void menu_drag_scroll(MenuState& state, int buttons, int min_distance, double speed);
bool menu_click_on_cursor(MenuState& state);
// A left click (pressed while the menu was shown) or a right click outside
// the menu's box.
bool menudef_click_outside(const MenuDef& menu);
bool menudef_right_click_outside(const MenuDef& menu);
// Whether the pointer is on the caption of row index (item's text in font 0).
bool menu_text_row_hit(const BasicMenuItem& item, const MenuState& state, int index,
                       XYPair mouse);

// ---- Select-by-typing ---------------------------------------------------------------
bool select_by_typing(TypingSelectState& typing, bool allow_digits = true);
void reset_select_by_typing(TypingSelectState& typing);
// The word-start match of list captions: lower-cased text contains the
// query at the start of a word.
bool menu_typing_match(const std::string& text, TypingSelectState& typing);
// Searches from the cursor through texts (indexed from state.first).
void select_by_typing_search(const std::vector<std::string>& texts, TypingSelectState& typing,
                             MenuState& state,
                             bool (*match)(const std::string&, TypingSelectState&) =
                                 menu_typing_match);
void select_by_typing_in_items(const std::vector<BasicMenuItem>& items,
                               TypingSelectState& typing, MenuState& state);

// Scrolling by +/-, Page Up/Down, Home and End; true when it moved.
bool handle_scroll_keys(int32_t& position, int min_step, int total, int page, int step);

// Interface sounds: n is a sound effect number plus one.
void usekey_cursor_sound(int prevkey = -2, int nextkey = -3);
