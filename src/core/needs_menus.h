// What the core, storage and graphics libraries ask of the menus, text boxes
// and the file browser (src/menus).
#pragma once
#include <cstdint>
#include <string>

#include "core/xypair.h"

struct MenuDef;
struct MenuState;

// A rectangle by corner and size.
struct RectType {
  int32_t x = 0;
  int32_t y = 0;
  int32_t wide = 0;
  int32_t high = 0;
};

// ---- Relative coordinates ---------------------------------------------------------

// A position or size argument may be a plain pixel value or a code
// k * 10100000 + offset with k in 0..26 and offset in -50000..50000. In base
// 3, k's digits are: the object's alignment (0 its start edge at the point, 1
// its centre, 2 its end edge), the page anchor (0 start, 1 centre, 2 end) and
// the clamping (0 none, 1 inside the page with the start edge winning, 2 with
// the end edge winning).
int resolve_rel_coord(int32_t value, int32_t page_size, int32_t object_size);
// The same for x and y against a page size and an object size.
XYPair resolve_rel_pos(XYPair position, XYPair page_size, XYPair object_size);
// Codes that the menus and boxes pass.
constexpr int32_t rel_centre_start = 30300000;   // page centre, object's start edge at it
constexpr int32_t rel_centre = 40400000;         // page centre, object centred
constexpr int32_t rel_end = 60600000;            // page end; as a size, the whole page

// True when rect.x <= point.x < rect.x + rect.wide and likewise for y.
bool rect_contains_point(const RectType& rect, XYPair point);

// ---- List menu items ------------------------------------------------------------

// An item of a generic list menu. Colours are colour codes (0..255 palette
// entries, -1..-60 UI colours); 0 means the list's default.
struct BasicMenuItem {
  std::string text;
  int32_t col = 0;
  int32_t disabled_col = 0;
  int32_t bgcol = 0;          // filled background behind the row; 0 = none
  int32_t unselectable = 0;   // boolean: the cursor skips the row
  int32_t disabled = 0;       // boolean: drawn in the disabled colours
  friend bool operator==(const BasicMenuItem&, const BasicMenuItem&) = default;
};
// A BasicMenuItem with a value for the owner and an optional help page.
struct SimpleMenuItem : BasicMenuItem {
  int32_t data = 0;
  const char* help_key = nullptr;
  friend bool operator==(const SimpleMenuItem&, const SimpleMenuItem&) = default;
};

// The select-by-typing state a list screen keeps beside its MenuState.
struct TypingSelectState {
  std::string query;     // searched for
  std::string buffer;    // typed since the last pause, lower-cased
  double last_time = 0;  // when a character was last taken (seconds)
  int32_t matched = 0;   // the last item tested matched
  int32_t reset = 0;     // set to 1 whenever query and buffer are cleared
  int32_t found_index = 0;
};

// Asked whether a point on row `row` really is on that row (null: any point
// of the row counts).
using MenuRowFilter = bool (*)(MenuState& state, int32_t row, XYPair point);
// The cursor state of any list: 23 words in this order. Booleans are -1/0.
// Drawing records rect, spacing and has_rect; until then the mouse finds no
// row.
struct MenuState {
  int32_t active = -1;   // the list has focus
  int32_t pt = 0;        // selected row; first - 1 for none
  int32_t hover = 0;     // row under the mouse; first - 1 for none
  int32_t top = 0;       // first visible row
  int32_t first = 0;
  int32_t last = 0;      // last < first: an empty list
  int32_t size = 0;      // visible rows minus one
  int32_t need_update = 0;
  int32_t tog = 0;
  int32_t autosize = 0;
  int32_t autosize_ignore_pixels = 0;
  int32_t autosize_ignore_lines = 0;
  int32_t select_by_mouse_release = 0;
  int32_t extra_click_buttons = 0;
  int32_t drag_start_top = 0;
  MenuRowFilter hover_filter = nullptr;
  void* hover_filter_data = nullptr;
  int32_t has_rect = 0;
  RectType rect;         // the rows on the page, from the last drawing
  int32_t spacing = 0;   // row pitch in pixels
};

// A menu whose rows are slices ("planks"). A screen that needs more fields
// derives its own record from this one.
struct Slice;
using PlankTest = bool (*)(Slice* slice);
using PlankLook = void (*)(Slice* slice, int32_t state);
struct PlankMenuState {
  Slice* m = nullptr;        // the menu's top slice; searches start here
  Slice* cur = nullptr;      // the plank under the cursor
  Slice* hover = nullptr;    // the plank under the mouse
  PlankTest is_plank = nullptr;        // null: default_is_plank (slices/planks.h)
  PlankLook state_callback = nullptr;  // restyles one selectable slice
  int32_t picked_saved = 0;  // -1 when picked_x/y hold a saved point
  int32_t picked_x = 0;
  int32_t picked_y = 0;
};

// ---- Drawing ---------------------------------------------------------------------

// Word-wrapped text in a box of box style 2, centred horizontally; y may be a
// relative code. colour -1 is the UI text colour, wrap_width -1 means
// min(page width - 20, 450). Returns the y just below the box.
int bare_textbox(const std::string& text, int colour, int page, int y, int wrap_width = -1,
                 bool fit_to_text = false, bool no_border = false, int font = 1);
// bare_textbox with the default wrap width, borders and font 1; shrink is
// bare_textbox's fit_to_text.
int bare_textbox_fullwidth(const std::string& text, int colour, int page, int y,
                           bool shrink = false);
void draw_menu(MenuDef& menu, MenuState& state, int page);
// The scrollbar of a list shown in rect.
void draw_menu_scrollbar(MenuState& state, const RectType& rect, int box_style, int page,
                         int align);

// ---- Interaction ---------------------------------------------------------------

// Plays UI sound effect n (1-based; 0 = none).
void menu_sound(int n);
// The party picker for using an attack (or teaching a spell, each -1 when
// not given) outside battle; true when it was applied.
bool menu_use_attack_target(int attack, int teach_spell, int caster_slot,
                            const std::string& caption, int x_offset, bool apply);
// The file browser: mode 0 lists files matching fmask, mode 10 picks a
// folder. default_path is the folder (or file) to open at. Returns the chosen
// path, or "" when the user cancels.
std::string browse(int mode, std::string& default_path, const std::string& fmask,
                   const std::string& helpkey, bool fade_in, bool allow_cancel);
// Shows (and lets the author edit) the help text of a key; modal.
void show_help_viewer(const std::string& helpkey);
// One tick of editing text with the characters typed this tick; true when it
// changed.
bool strgrabber(std::string& text, int max_length);
// One tick of editing an integer field; true on input.
bool int_value_grabber(int32_t& value, int32_t min, int32_t max, int less_key = -4,
                       int more_key = -5, bool return_on_input = false,
                       bool allow_clipboard = true, bool autoclamp = true, int wheel_mode = 1,
                       int step = 1, bool wrap = false);

// true_text when flag is not 0, else false_text.
std::string yes_or_no_text(int flag, const std::string& true_text, const std::string& false_text);
