// Whole text files as strings. Both go through the file layer, so that its
// open filter and write guard see these opens like any other.
#include <string>
#include <vector>

#include "core/needs_storage.h"
#include "core/strutil.h"

std::string string_from_textfile(const std::string& path) {
  bool success = false;
  std::string bytes = read_file_as_string(path, false, success);
  if (!success) return "";
  return normalize_newlines(bytes, "\n");
}

void string_to_textfile(const std::string& text, const std::string& path) {
  // One element with no line end of its own: exactly the text, opened with
  // FOR_BINARY | ACCESS_WRITE; nothing is written when the open fails.
  lines_to_file({normalize_newlines(text, "\r\n")}, path, "");
}
