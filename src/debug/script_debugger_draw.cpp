/*
 * Lays out the debugger's screen on a graphics page and shows it. script_debugger_draw settles the
 * selected instance, picks the page and lets draw_screen paint the key captions, the pane chosen
 * by debugger_pane and, for Source, Vars and Stack, the scripts list above it. The panes module
 * supplies the texts; position, scrolling and most colours are added here. Panes are anchored to
 * the bottom of the page, 9 pixels to a text row. The Strings pane reads the stored strings_lines,
 * so debugger_build_strings has to run before it is drawn.
 */
#include "debug/script_debugger_draw.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_script.h"
#include "debug/script_debugger.h"
#include "debug/script_debugger_panes.h"
#include "gfx/blit.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "script/script_stack.h"
#include "script/script_timers.h"

namespace {

constexpr int kUISelected = 3;
constexpr int kUIText = 13;
constexpr int kUISpellDescription = 15;

std::vector<std::string> strings_lines;
int32_t debug_page = -1;

int ui(int i) { return uilook[size_t(i)]; }

int band_colour() { return nearest_palette_colour(master_palette, 50, 50, 100); }

void print(const std::string& text, int x, int y, int colour, int page) {
  textcolor(colour, 0);
  printstr(text, x, y, page, true);
}

// Text wrapped at the page width (w / 8 characters) and at line breaks.
std::vector<std::string> wrapped(const std::string& text, int w) {
  const int32_t width = std::max(1, w / 8);
  std::vector<std::string> lines;
  std::string line;
  // The index runs one past the end so that the last line is stored too; an empty text gives one
  // empty line.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      continue;
    }
    // A closed ${...} tag is copied whole: it takes no room on the line and is never split.
    // Without a closing brace it counts as plain text.
    if (text.compare(i, 2, "${") == 0) {
      const size_t close = text.find('}', i);
      if (close != std::string::npos) {
        line += text.substr(i, close - i + 1);
        i = close;
        continue;
      }
    }
    // The break comes only when another character follows, so a line that exactly fills the width
    // before a line break leaves no blank line after it.
    if (debugger_text_length(line) >= width) {
      lines.push_back(line);
      line.clear();
    }
    line += text[i];
  }
  return lines;
}

void caption_band(const std::string& caption, int y, int w, int page) {
  rectangle(0, y, w, 10, band_colour(), page);
  print(ticks_to_key_markup(caption), 32, y + 1, ui(kUIText), page);
}

// The last line ends at the page's bottom: three lines on a height of 200 stand at 173, 182 and
// 191.
void draw_text_pane(const std::string& text, int w, int h, int page) {
  const std::vector<std::string> lines = wrapped(text, w);
  int y = h - 9 * int(lines.size());
  for (const std::string& line : lines) {
    print(line, 0, y, ui(kUIText), page);
    y += 9;
  }
}

void draw_vars(const DebuggerLayout& l, int page) {
  const int32_t sel = debugger_selected_script;
  if (sel < 0 || sel > nowscript) return;
  const std::vector<std::string> lines = debugger_vars_lines(sel, l.w);
  const int32_t first = std::clamp(debugger_scroll.vars, 0, std::max(0, int32_t(lines.size()) - 1));
  const int top = l.h - 5 * 9;
  caption_band(debugger_vars_caption(sel, l.columns), top - 10, l.w, page);
  for (int32_t i = 0; i < 5 && first + i < int32_t(lines.size()); ++i)
    print(lines[size_t(first + i)], 0, top + 9 * i, ui(kUIText), page);
}

void draw_globals(const DebuggerLayout& l, int page) {
  const int top = l.h - 9 * l.rows;
  caption_band("Global variables:  (`+`/`-` scroll)", top - 10, l.w, page);
  for (int r = 0; r < l.rows; ++r)
    for (int k = 0; k < l.columns; ++k) {
      // Cells run along the rows: with a scroll of 10 and 2 columns the second row starts at
      // global 12. The sum is 64-bit so that a large scroll can't overflow before the range test.
      const int64_t g = int64_t(debugger_scroll.globals) + int64_t(r) * l.columns + k;
      if (g < 0 || g >= int64_t(global_variables.size())) continue;
      print(debugger_global_cell(int32_t(g)), k * l.cell_w, top + 9 * r, ui(kUIText), page);
    }
}

void draw_strings(const DebuggerLayout& l, int page) {
  const int32_t first = std::clamp(debugger_scroll.strings, 0, std::max(0, int32_t(strings_lines.size()) - 1));
  const int32_t count = std::min<int32_t>(l.rows, std::max(0, int32_t(strings_lines.size()) - first));
  const int top = l.h - 9 * count;
  caption_band("Plotstrings:  (`+`/`-` scroll)", top - 10, l.w, page);
  for (int32_t i = 0; i < count; ++i) print(strings_lines[size_t(first + i)], 0, top + 9 * i, ui(kUIText), page);
}

void draw_timers(const DebuggerLayout& l, int page) {
  const int32_t first = std::clamp(debugger_scroll.timers, 0, script_timer_count - 1);
  const int32_t count = std::min<int32_t>(std::max(0, l.rows - 1), script_timer_count - first);
  print(debugger_timers_header, 0, l.h - 9, ui(kUIText), page);
  const int top = l.h - 9 - 9 * count;
  caption_band("Timers:  (`+`/`-` scroll)", top - 10, l.w, page);
  for (int32_t i = 0; i < count; ++i) print(debugger_timer_line(first + i), 0, top + 9 * i, ui(kUIText), page);
}

void draw_scripts_list(const DebuggerLayout& l, bool stack_pane, int page) {
  const int32_t top = nowscript;
  const int32_t sel = debugger_selected_script;
  const int32_t visible = std::max(1, l.list_rows);
  // Moves the window no further than needed to keep the selection in view. With 9 rows, selection
  // 12 and a remembered first of 0, the list starts at 4 and shows 4 to 12; selecting 2 after that
  // starts it at 2.
  int32_t first = std::max(sel + 1 - visible, std::min(debugger_scroll.list_first, sel));
  first = std::max(first, 0);
  debugger_scroll.list_first = first;
  print(stack_pane ? "#   Name         Depth State Command" : "#   Name            State/Command", 0, l.h - 76,
        ui(kUIText), page);
  // Rows go upwards from the lowest one. The limit of 40 leaves room for the 19 pixel band under
  // the 18 pixel top band: on a height of 200 the ninth row is at 43 and the band at 24.
  int y = l.h - 85;
  int highest = l.h - 76;
  for (int32_t i = first; i <= top && y >= 40; ++i, y -= 9) {
    const DebuggerScriptRow row = debugger_script_row(i, stack_pane);
    const int colour = i == sel ? ui(kUISelected) : ui(kUIText);
    print(std::to_string(i), 0, y, colour, page);
    print(row.name, 29, y, colour, page);
    if (stack_pane) {
      print(row.depth, 160, y, colour, page);
      print(row.state, 184, y, colour, page);
      print(row.command, 232, y, colour, page);
    } else {
      print(row.state, 160, y, colour, page);
    }
    highest = y;
  }
  const int band = highest - 19;
  rectangle(0, band, l.w, 19, band_colour(), page);
  print(ticks_to_key_markup("Scripts:  (`[`/`]` scroll)", ui(kUISpellDescription)), 0, band, ui(kUIText), page);
  print(ticks_to_key_markup(debugger_step_keys_line(), ui(kUISpellDescription)), 0, band + 9, ui(kUIText), page);
}

void draw_screen(int page, int w, int h) {
  const DebuggerLayout l = debugger_layout(w, h);
  rectangle(0, 0, w, 18, band_colour(), page);
  print("F1   F2     F3   F4      F5      F6     F7     F8", 0, 0, ui(kUISpellDescription), page);
  static const char* const captions[] = {"Help", "Source", "Vars", "Globals", "Strings", "Timers", "Slices", "Stack"};
  // -1 marks Help and Slices, which are actions and not panes. The widths of the captions match
  // the spacing of the F-key line above, so the two have to change together.
  static const int panes[] = {-1, 0, 1, 2, 3, 4, -1, 5};
  int x = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string text = std::string(captions[i]) + " ";
    print(text, x, 9, panes[i] == debugger_pane ? ui(kUISelected) : ui(kUIText), page);
    x += 8 * int(text.size());
  }
  const int32_t sel = debugger_selected_script;
  switch (debugger_pane) {
    case 0: draw_text_pane(debugger_source_text(sel, w), w, h, page); break;
    case 1: draw_vars(l, page); break;
    case 2: draw_globals(l, page); break;
    case 3: draw_strings(l, page); break;
    case 4: draw_timers(l, page); break;
    default: draw_text_pane(debugger_stack_text(sel), w, h, page); break;
  }
  if (debugger_pane == 0 || debugger_pane == 1 || debugger_pane == 5) draw_scripts_list(l, debugger_pane == 5, page);
}

XYPair page_size(int page) {
  const Frame* f = vpage_frame(page);
  return f ? XYPair{f->w, f->h} : XYPair{320, 200};
}

}  // namespace

void debugger_build_strings() {
  strings_lines = debugger_strings_lines(page_size(vpage).x);
}

// A selection equal to the previous topmost instance moves to the new one: with 2 selected and
// topmost, a started script 3 becomes selected, while a selection of 1 stays. Clamping comes
// first; with no scripts the selection equals nowscript.
void debugger_update_selection() {
  const int32_t top = nowscript;
  int32_t& sel = debugger_selected_script;
  if (sel > top) sel = top;
  if (sel < 0) sel = top < 0 ? top : 0;
  if (sel == debugger_scroll.previous_top) sel = top;
  debugger_scroll.previous_top = top;
}

XYPair script_debugger_draw(bool display_only) {
  debugger_update_selection();
  if (display_only) {
    // Over the page that this frame shows; at 1 nothing is drawn.
    const XYPair size = page_size(dpage);
    if (script_debugger_flags <= 1 || !vpage_frame(dpage)) return size;
    // At 2 the game's picture is blanked; at higher values the debugger is drawn over it.
    if (script_debugger_flags == 2) clear_page(dpage, 0);
    draw_screen(dpage, size.x, size.y);
    return size;
  }
  const XYPair size = page_size(vpage);
  if (!vpage_frame(vpage)) return size;
  // A page of the visible page's size and depth.
  const Frame* own = debug_page >= 0 ? vpage_frame(debug_page) : nullptr;
  // The visible page may have changed size since the last draw. The pointer is reset with the
  // page, so that a new one is made below.
  if (own && (own->w != size.x || own->h != size.y)) {
    free_page(debug_page);
    own = nullptr;
  }
  if (!own) debug_page = duplicate_page(vpage);
  // The page still holds the previous debugger screen, so it is blanked or given the visible
  // page's picture again before each drawing.
  if (script_debugger_flags == 2) clear_page(debug_page, 0);
  else frame_draw(vpage_frame(vpage), nullptr, 0, 0, false, vpage_frame(debug_page));
  draw_screen(debug_page, size.x, size.y);
  setvispage(debug_page, false);
  return size;
}

// Does nothing while no debug page exists. The page is kept for the next opening, not freed.
void script_debugger_clear_page() {
  if (debug_page < 0 || !vpage_frame(debug_page)) return;
  clear_page(debug_page, 0);
  setvispage(debug_page, false);
}
