// strgrabber and stredit.
#include "menus/text_entry.h"

#include <algorithm>
#include <vector>

#include "backends/textinput.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_menus.h"
#include "core/strutil.h"

// Edits a string in place from one tick's keys, either at its end or around a cursor. Both editors
// delete first, through text_delete_keys, and then add typed text only while the string is shorter
// than max_length. The cursor editor deals with the clipboard and cursor movement before that, so
// deleting and typing happen at the new position. The clipboard string outlives each call, and a
// paste also rewrites it with "\r\n" turned into "\n".
std::string text_editor_clipboard;

namespace {

bool fires(int code) { return keyval(code) > 1; }
bool held(int code) { return keyval(code) > 0; }
bool word_mode() { return held(29) || held(119); }
bool is_separator(char c) { return c == ' ' || c == '\n'; }

// A negative max_length leaves the text uncut; passed to resize it would become a huge size.
void cut(std::string& text, int max_length) {
  if (max_length >= 0 && static_cast<int>(text.size()) > max_length) text.resize(max_length);
}

void replace_crlf(std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  text = out;
}

}  // namespace

void text_delete_keys(std::string& before, std::string& after) {
  if (!word_mode()) {
    if (fires(14) && !before.empty()) before.pop_back();
    if (fires(83) && !after.empty()) after.erase(0, 1);
    return;
  }
  // Separators next to the cursor go first, then the word beyond them: backspace turns "one two "
  // into "one ".
  if (fires(14)) {
    while (!before.empty() && is_separator(before.back())) before.pop_back();
    size_t keep = before.size();
    while (keep > 0 && !is_separator(before[keep - 1])) --keep;
    before.resize(keep);
  }
  if (fires(83)) {
    size_t lead = 0;
    while (lead < after.size() && is_separator(after[lead])) ++lead;
    after.erase(0, lead);
    size_t word = 0;
    while (word < after.size() && !is_separator(after[word])) ++word;
    after.erase(0, word);
  }
}

bool strgrabber(std::string& text, int max_length) {
  const std::string old = text;
  std::string none;
  text_delete_keys(text, none);
  if (static_cast<int>(text.size()) < max_length) {
    text += getinputtext();
    cut(text, max_length);
  }
  // Comparing with the old copy means that deleting a letter and typing the same one in a single
  // tick counts as no change.
  return text != old;
}

int stredit(std::string& text, int& cursor, int max_length, int lines, int wrap_chars) {
  const bool pasting = paste_keychord();
  process_clipboard_chords(text, text_editor_clipboard);
  if (pasting) {
    replace_crlf(text_editor_clipboard);
    text = text_editor_clipboard;
  }

  cut(text, max_length);
  const int length = static_cast<int>(text.size());
  if (cursor < 0) cursor = length;
  // A paste or the cut above may have shortened the text, and substr below throws if the cursor
  // lies past its end.
  cursor = std::clamp(cursor, 0, length);

  if (!word_mode()) {
    if (fires(-4) && cursor > 0) --cursor;
    if (fires(-5) && cursor < length) ++cursor;
  } else {
    if (fires(-4) && cursor > 0) {
      // Starting two back steps over a separator just left of the cursor. In "one two", cursor 7
      // goes to 4, and the next press to 0.
      int at = cursor - 2;
      while (at >= 0 && !is_separator(text[at])) --at;
      cursor = at + 1;
    }
    if (fires(-5)) {
      int at = cursor + 1;
      while (at < length && !is_separator(text[at])) ++at;
      cursor = at < length ? at + 1 : length;
      cursor = std::min(cursor, length);
    }
    if (fires(71)) cursor = 0;
    if (fires(79)) cursor = length;
  }

  int result_line = 0;
  if (lines >= 2) {
    const std::string wrapped = wordwrap(text, std::max(wrap_chars, 1), "\n");
    std::vector<std::string> parts;
    split(wrapped, parts, "\n");
    std::vector<int> starts;
    split_line_positions(text, parts, starts, "\n");
    // The cursor's line is the last one that starts at or before it.
    int line = -1;
    for (int i = 0; i < static_cast<int>(starts.size()); ++i)
      if (starts[i] <= cursor) line = i;
    int column = 0;
    if (line < 0) {
      showbug("Ignorable engine bug: stredit couldn't find line");
    } else {
      column = cursor - starts[line];
    }
    result_line = line;
    int dy = fires(-3) ? 1 : fires(-2) ? -1 : 0;
    if (fires(73)) dy = 2 - lines;
    if (fires(81)) dy = lines - 2;
    if (const MouseInfo* mouse = readmousestate()) dy += 3 * mouse->wheel_clicks;
    if (dy != 0 && line >= 0) {
      const int count = static_cast<int>(parts.size());
      // The target may be one past the last line, which puts the cursor at the very end of the
      // text.
      const int target = std::clamp(line + dy, 0, count);
      if (target >= count) {
        cursor = length;
      } else {
        cursor = starts[target] + std::min(column, static_cast<int>(parts[target].size()));
      }
      result_line = target;
    }
    // These two keys search for real newlines, not wrapped rows: in "ab\ncd" cursor 5 goes back to
    // 3. With 29 held, the whole-text jump above has already been made.
    if (!held(29)) {
      if (fires(71) && cursor > 0) {
        int at = cursor - 2;
        while (at >= 0 && text[at] != '\n') --at;
        cursor = at + 1;
      }
      if (fires(79)) {
        size_t nl = text.find('\n', cursor + 1);
        cursor = nl == std::string::npos ? length : static_cast<int>(nl);
      }
    }
  }

  std::string before = text.substr(0, cursor);
  std::string after = text.substr(cursor);
  text_delete_keys(before, after);
  // Typed text joins the part before the cursor, so the cursor ends up just after it.
  if (static_cast<int>(before.size() + after.size()) < max_length && !(fires(57) && held(29))) {
    if (!fires(120)) before += getinputtext();
    else if (lines > 1) before += "\n";
  }
  cursor = static_cast<int>(before.size());
  text = before + after;
  cut(text, max_length);
  cursor = std::min(cursor, static_cast<int>(text.size()));
  return result_line;
}
