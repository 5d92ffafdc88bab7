// Text files read and written as arrays of lines, and whole files as one
// string.
#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

bool lines_from_file(std::vector<std::string>& lines, const std::string& filename,
                     bool expect_exists) {
  lines.clear();
  int fh = 0;
  int rc = OPENFILE(filename, FOR_INPUT, fh);
  if (rc == FILE_NOT_FOUND) {
    if (expect_exists) showerror_at("Missing file: " + filename, false, false);
    return false;
  }
  if (rc != FILE_OK) {
    showerror_at("lines_from_file: Couldn't open " + filename, false, false);
    return false;
  }
  std::string line;
  while (!file_eof(fh)) {
    file_read_line(fh, line);
    lines.push_back(line);
  }
  file_close(fh);
  return true;
}

bool lines_to_file(const std::vector<std::string>& lines, const std::string& filename,
                   const std::string& lineend) {
  int fh = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fh) != FILE_OK) {
    showerror_at("lines_to_file: Couldn't open " + filename, false, false);
    return false;
  }
  // A write that fails (a full disk, a guarded file) must not be answered
  // as a file written; the layer has logged the reason.
  bool written = true;
  for (const std::string& line : lines) {
    std::string bytes = line + lineend;
    if (file_write(fh, 0, bytes.data(), int64_t(bytes.size())) != FILE_OK) {
      written = false;
      break;
    }
  }
  if (file_close(fh) != FILE_OK) written = false;
  return written;
}

std::string read_file_as_string(const std::string& filename, bool report_failure, bool& success) {
  int fh = 0;
  uint32_t flags = FOR_BINARY | ACCESS_READ | (report_failure ? OR_ERROR : 0);
  if (OPENFILE(filename, flags, fh) != FILE_OK) {
    success = false;
    return "";
  }
  std::string bytes(size_t(std::max<int64_t>(file_length(fh), 0)), '\0');
  if (!bytes.empty()) bytes.resize(size_t(file_read(fh, 1, bytes.data(), int64_t(bytes.size()))));
  file_close(fh);
  success = true;
  return bytes;
}
