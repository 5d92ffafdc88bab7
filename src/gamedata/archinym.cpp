// The game's lump-name prefix, from "archinym.lmp" or the one "*.gen" lump.
#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"  // fatal_error
#include "core/paths.h"       // trimextension
#include "gamedata/game_opening.h"
#include "gamedata/lower_case.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

std::string archinym;

namespace {

// "archinym.lmp" holds two short lines; a longer file is not read further.
constexpr int64_t kArchinymReadLimit = 4096;

// The first lines of the file (LF, CR LF or CR ends a line); empty when it
// cannot be read.
std::vector<std::string> leading_lines(const std::string& path) {
  std::vector<std::string> lines;
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) != FILE_OK) return lines;
  std::string bytes(size_t(kArchinymReadLimit), '\0');
  const int64_t got = std::max<int64_t>(file_read(fh, 1, bytes.data(), kArchinymReadLimit), 0);
  file_close(fh);
  bytes.resize(size_t(got));
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char ch = bytes[i];
    if (ch != '\r' && ch != '\n') {
      line += ch;
      continue;
    }
    if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Lump names are formed by appending to the prefix, so a prefix holding a
// separator would name files outside the game's folder.
bool usable_prefix(const std::string& prefix) {
  if (prefix.empty()) return false;
  for (unsigned char ch : prefix)
    if (ch < 32 || ch == '/' || ch == '\\') return false;
  return true;
}

}  // namespace

std::string read_archinym(const std::string& folder, const std::string& source) {
  const std::string path = add_trailing_slash(folder) + "archinym.lmp";
  if (isfile(path)) {
    const std::vector<std::string> lines = leading_lines(path);
    const std::string prefix = lines.empty() ? "" : lower_case_ascii(lines[0]);
    if (usable_prefix(prefix)) return prefix;
    debug(path + ": '" + prefix + "' is not a lump-name prefix");
  }
  debugline(path + " unreadable");
  std::vector<std::string> gens;
  findfiles(folder, "*.gen", findKindFiles, false, gens);
  if (gens.size() == 1) {
    const std::string prefix = lower_case_ascii(trimextension(gens[0]));
    debugline("But found " + gens[0]);
    if (usable_prefix(prefix)) return prefix;
  }
  fatal_error(source +
              " doesn't appear to be a QUENDARO game: doesn't contain crucial data files");
}

std::string read_archinym_version() {
  const std::vector<std::string> lines =
      leading_lines(add_trailing_slash(workingdir) + "archinym.lmp");
  return lines.size() >= 2 ? lines[1] : "";
}
