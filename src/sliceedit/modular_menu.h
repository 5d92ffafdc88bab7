// The base of the small modal list menus of the author's tools: a column of
// captions with a cursor, an optional title and tooltip, F1 help,
// select-by-typing and the mouse. A subclass appends its rows in update and
// reacts to keys in each_tick; the base owns the loop, the sizing and the
// drawing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_menus.h"
#include "menus/list_menus.h"

class ModularMenu {
 public:
  ModularMenu() = default;
  ModularMenu(const ModularMenu&) = delete;
  ModularMenu& operator=(const ModularMenu&) = delete;
  virtual ~ModularMenu() = default;

  // Booleans are -1/0, as everywhere in the menus.
  int32_t running = 0;
  std::vector<std::string> menu;
  std::vector<int32_t> selectable;
  std::vector<int32_t> shaded;
  std::vector<int32_t> itemtypes;
  std::vector<int32_t> itemdata;
  std::string tooltip;
  std::string title;
  MenuState state;
  TypingSelectState selectst;
  int32_t typing_idle = 0;
  int32_t skip_typing = 0;
  int32_t want_close = 0;
  MenuOptions menuopts;
  int32_t floating = 0;
  int32_t use_selectable = 0;
  int32_t state_changed = 0;
  std::string helpkey;
  int32_t holdpage = 0;

  // Never overridden.
  void add_item(int32_t code, int32_t data, const std::string& caption, bool can_select = true,
                bool heading = false, bool is_shaded = false);
  virtual void update() {}
  virtual void each_tick() {}
  virtual bool try_to_close() { return true; }
  virtual void draw_underlays() {}
  virtual void draw_overlays() {}
  void draw();

  void add_spacer();
  void add_header(const std::string& text);
  void add_item_wrapped(int32_t code, int32_t data, const std::string& text, bool can_select = true,
                        bool heading = false, bool is_shaded = false);
  void clear_items();
  void rebuild();
  void event_loop();
  // One tick of the loop without the frame pacing and the page flip: the
  // loop's steps 2 to 9. False when the menu closes. Tests drive menus with it.
  bool tick();
};

// Words of text at most width characters a line, breaking at blanks and line
// feeds (a longer word is cut).
std::vector<std::string> wrap_text_lines(const std::string& text, int width);
