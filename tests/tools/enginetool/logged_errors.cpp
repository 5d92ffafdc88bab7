/*
 * Picks error lines out of the in-memory log: a caller takes log_mark, an offset into the text,
 * before its work, and logged_errors_since scans from there.
 */
#include "tools/enginetool/logged_errors.h"

#include "core/debuglog.h"

size_t log_mark() { return startup_debug_text.size(); }

std::string logged_errors_since(size_t mark) {
  std::string out;
  const std::string& text = startup_debug_text;
  size_t at = mark < text.size() ? mark : text.size();
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // An error line is the time prefix (digits, a point, blanks) and "! ".
    const size_t bang = line.find_first_not_of("0123456789. ");
    if (bang != std::string::npos && line.compare(bang, 2, "! ") == 0)
      out += line.substr(bang + 2) + "\n";
    // Steps over the two-character line end; after an unterminated last line this passes the size
    // and ends the loop.
    at = end + 2;
  }
  if (!out.empty()) out.pop_back();
  return out;
}
