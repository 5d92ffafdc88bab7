// The help viewer: a help key's text in a panel that slides over the screen,
// searched by typing, and edited and saved by an author.
#pragma once
#include <cstdint>
#include <string>

struct Slice;

struct HelpViewerState {
  std::string key;
  std::string loaded;     // templates unexpanded
  std::string shown;      // templates expanded; while editing, the edited text
  std::string search;
  int32_t cursor = 0;
  int32_t matches = 0;
  bool editing = false;
  int32_t scroll = 0;
  int32_t line_y = -1;    // the search match's or edit cursor's line, -1 none
  int32_t ticks = 0;
  Slice* root = nullptr;
  Slice* box = nullptr;
  Slice* text = nullptr;
  Slice* search_line = nullptr;
  Slice* count_line = nullptr;
};

// +1 Ctrl+S, -1 Ctrl+R; F3 (and Command/Win+G) +1, or -1 with Shift; else 0.
int search_step_key();
// text with the match at cursor in the selected colour and every match on
// a yellow background; count gets the number of matches.
std::string highlight_search_matches(const std::string& text, const std::string& search, int32_t cursor,
                                     int32_t& count);
// Moves cursor to the next (+1), previous (-1) or current-or-next (0)
// case-insensitive match of query, wrapping once; the match's line top (in
// text laid out at wrap_width) goes to line_y. False when none, nothing
// changes then.
bool advance_text_search(const std::string& text, const std::string& query, int32_t& cursor, int step,
                         int32_t& line_y, int wrap_width);
// Whether a help key may name a file to save: letters, digits, "_", "-" and
// "." only, neither "." nor anything holding "..".
bool help_key_saveable(const std::string& key);

void help_viewer_open(HelpViewerState& state, const std::string& key);
// One tick of input after the slide-in; true when the viewer should close.
bool help_viewer_input(HelpViewerState& state);
// In edit mode, a click puts the cursor on the character under the pointer.
void help_viewer_click_cursor(HelpViewerState& state);
void help_viewer_close(HelpViewerState& state);
