// Looking up, listing and extracting the embedded files.
#include "storage/embed.h"

#include <cstdio>

#include "core/errors.h"

// Serves files held in a table inside the program, which ends at a row with a null path. The
// lookup treats "/" and "\" as the same character and is otherwise case-sensitive;
// dump_embedded_file relies on it to find the bytes it writes out.
bool embedded_path_matches(const char* a, const char* b) {
  for (;; ++a, ++b) {
    bool sep_a = *a == '/' || *a == '\\';
    bool sep_b = *b == '/' || *b == '\\';
    if (sep_a != sep_b) return false;
    if (!sep_a && *a != *b) return false;
    if (*a == '\0') return true;
  }
}

const EmbeddedFile* embedded_file_lookup(const std::string& path) {
  for (const EmbeddedFile* row = embedded_files_table; row->path; ++row)
    if (embedded_path_matches(row->path, path.c_str())) return row;
  return nullptr;
}

void list_embedded_files() {
  for (const EmbeddedFile* row = embedded_files_table; row->path; ++row) {
    char line[600];
    // A line of 600 or more characters is cut to fit the buffer, not written past it.
    std::snprintf(line, sizeof line, "%s  len=%d", row->path, int(row->length));
    std::printf("%s\n", line);
    debug_at_level(errDebug, line);
  }
  std::fflush(stdout);
}

bool dump_embedded_file(const std::string& embed, const std::string& destination) {
  const EmbeddedFile* row = embedded_file_lookup(embed);
  if (!row) {
    std::fprintf(stderr, "No such embed: %s\n", embed.c_str());
    return false;
  }
  // Opened only once the row is found, so an unknown name leaves an existing destination as it
  // was.
  std::FILE* fp = std::fopen(destination.c_str(), "wb");
  if (!fp) return false;
  bool ok = std::fwrite(row->data, 1, row->length, fp) == row->length;
  // A full disk may only show when the last block is flushed.
  if (std::fclose(fp) != 0) ok = false;
  return ok;
}
