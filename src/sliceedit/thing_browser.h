// The base of the author's pickers over numbered things (sprite records of
// one sprite type and the like): one plank per thing id on a screen built
// from "thingbrowser.slice", moved over with keys, mouse and typing,
// filtered by text, and either picked (the id is returned) or opened in an
// editor the caller supplies. Subclasses give the range of ids, the look of
// each plank and the planks' animation.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/needs_menus.h"
#include "core/xypair.h"

struct Slice;

// Called with a thing id; returns the id after editing (possibly another),
// or a negative number when nothing was kept.
using ThingEditor = std::function<int32_t(int32_t)>;

// The engine file the browser's screen is loaded from.
// (Beside the built-in slice collections; an installed data folder may hold
// its own copy at that path.)
inline constexpr const char* thingbrowser_slice_file = "sourceslices/thingbrowser.slice";

class ThingBrowser {
 public:
  ThingBrowser() = default;
  ThingBrowser(const ThingBrowser&) = delete;
  ThingBrowser& operator=(const ThingBrowser&) = delete;
  virtual ~ThingBrowser();

  // Booleans are -1/0.
  Slice* root = nullptr;
  Slice* thinglist = nullptr;
  XYPair plank_size{1, 1};
  std::string helpkey;
  int32_t or_none = 0;
  int32_t skip_zero = 0;
  int32_t can_edit = 0;
  std::string filter_text;
  std::vector<int32_t> plank_buttons{0};

  virtual void build_thing_list();
  virtual std::string thing_kind_name();
  virtual std::string thing_kind_name_singular();
  virtual std::string init_helpkey();
  virtual int32_t lowest_id();
  virtual int32_t highest_id();
  virtual int32_t highest_possible_id();
  virtual int32_t none_id();
  virtual void enter_browser();
  virtual void leave_browser();
  virtual Slice* create_thing_plank(int32_t id);
  virtual void on_cursor_moved(int32_t id, Slice* plank);
  virtual void each_tick_plank(Slice* plank);
  virtual void each_tick_selected_plank(Slice* plank);
  virtual bool check_plank_mouse_click(Slice* plank);
  virtual void init_plank_buttons();
  virtual bool handle_plank_button(int32_t code, int32_t id, Slice* plank);
  virtual std::string thing_text_for_id(int32_t id);
  virtual void delete_thing(int32_t id);

  // Runs the browser; returns the picked id, or start_id when the user
  // backs out. start_id is clamped in place when out of range.
  int32_t browse(int32_t& start_id, bool or_none, const ThingEditor& editor, int32_t edit_mode,
                 bool skip_zero);

  // Loads the screen and builds the planks without running the loop (the
  // loop's set-up); close() deletes it again. Tools and tests inspect the
  // planks in between.
  void open(bool or_none, bool can_edit, bool skip_zero);
  void close();
  // The plank menu of the screen: every plank in tree order.
  std::vector<Slice*> planks();
  // The columns of the list (1 when it is not a Grid slice).
  int32_t columns();
  // A Grid list's columns follow its width and the plank width.
  void build_columns();

 protected:
  PlankMenuState ps;
};

// The plank holder's thing id (extra data element 0).
int32_t thing_plank_id(Slice* plank);

// True when Delete is newly pressed and allowed, or Backspace is newly
// pressed while Shift is held.
bool delete_keychord(bool allow_delete_key);

// The default look of a plank: a Container holding an invisible filling
// Rectangle and a Text slice in the UI colour "Menu item".
Slice* thing_plank_base(const std::string& text);

// Helpers the browsers share.
std::string thing_browser_lcase(const std::string& s);
// The first text of a plank (its caption); "" for none.
std::string thing_plank_text(Slice* plank);
void thing_browser_set_text(Slice* text_slice, const std::string& text);
// The file F6 opens in the slice editor: the path the data folders give.
std::string thingbrowser_editor_file();
