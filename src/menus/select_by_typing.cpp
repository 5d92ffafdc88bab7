// Jumping to a list row by typing the start of one of its words.
#include <algorithm>
#include <cctype>

#include "core/needs_backends.h"
#include "core/timers.h"
#include "menus/menu_state.h"
#include "menus/value_editors.h"

// Turns typed text into a query and moves a list's selection to a row that matches it.
// select_by_typing gathers the input into TypingSelectState, and a search then reads the query
// from there and sets pt in the MenuState. Time comes through this pointer, so another clock that
// counts in seconds can be put in its place.
double (*typing_clock)() = timer_seconds;

namespace {
constexpr double kTypingPause = 0.7;   // seconds; a longer pause starts a new query

std::string lower(std::string text) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char may hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

void reset_select_by_typing(TypingSelectState& typing) {
  typing.buffer.clear();
  typing.query.clear();
  typing.reset = 1;
}

bool select_by_typing(TypingSelectState& typing, bool allow_digits) {
  const double now = typing_clock();
  // Tested before the input is read, so an old query expires even on a tick without typing.
  if (now - typing.last_time > kTypingPause) reset_select_by_typing(typing);
  const std::string typed = getinputtext();
  if (typed.empty()) return false;
  if (!allow_digits && (std::isdigit(static_cast<unsigned char>(typed[0])) || typed[0] == '-'))
    return false;
  // Reached only for accepted text, so refused digits do not keep an old query alive.
  typing.last_time = now;
  typing.buffer += lower(typed);
  const std::string& b = typing.buffer;
  if (std::isdigit(static_cast<unsigned char>(b[0]))) {
    // Numbers stay whole, so typing 11 looks for "11" and not for "1" twice.
    typing.query = b;
  } else if (std::all_of(b.begin(), b.end(), [&](char c) { return c == b[0]; })) {
    // One letter repeated shrinks to that letter: "sss" searches for "s", which lets each press
    // step to the next match.
    typing.query = b.substr(0, 1);
  } else {
    typing.query = b;
  }
  return true;
}

bool menu_typing_match(const std::string& text, TypingSelectState& typing) {
  if (typing.query.empty()) return false;
  const std::string t = lower(text);
  for (size_t at = t.find(typing.query); at != std::string::npos;
       at = t.find(typing.query, at + 1)) {
    // A hit counts only at the start of a word: "ca" matches "Iron Cap" but not "Escape". After a
    // rejected hit the search goes on one character later.
    if (at == 0 || !std::isalnum(static_cast<unsigned char>(t[at - 1]))) return true;
  }
  return false;
}

void select_by_typing_search(const std::vector<std::string>& texts, TypingSelectState& typing,
                             MenuState& state,
                             bool (*match)(const std::string&, TypingSelectState&)) {
  if (state.last < state.first) return;
  int32_t i = std::clamp(state.pt, state.first, state.last);
  // A single letter starts at the next row, so repeats move on. A longer query starts at the
  // current row, which stays selected if it still matches.
  if (typing.query.size() == 1) i = wrap_step_in_range(i, state.first, state.last, 1);
  // Tries each row of the range once, the starting row last for a single letter; without a match
  // pt does not move.
  for (int64_t n = 0; n <= int64_t{state.last} - state.first; ++n) {
    // texts[0] belongs to row state.first, not to row 0.
    const int64_t at = int64_t{i} - state.first;
    const std::string& text =
        at >= 0 && at < static_cast<int64_t>(texts.size()) ? texts[at] : std::string();
    typing.matched = match(text, typing) ? -1 : 0;
    if (typing.matched) {
      state.pt = i;
      reset_value_editor_typing();
      typing.found_index = state.pt;
      return;
    }
    i = wrap_step_in_range(i, state.first, state.last, 1);
  }
}

void select_by_typing_in_items(const std::vector<BasicMenuItem>& items,
                               TypingSelectState& typing, MenuState& state) {
  std::vector<std::string> texts;
  // Rows with no item still add an empty text, which keeps the texts in line with the rows.
  for (int32_t i = state.first; i <= state.last; ++i)
    texts.push_back(i >= 0 && i < static_cast<int32_t>(items.size()) ? items[i].text : "");
  select_by_typing_search(texts, typing, state);
}
