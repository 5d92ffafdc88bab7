// The game's display title from "browse.txt", and the packed texts that it
// and other records store.
#include "gamedata/game_title.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/needs_gamedata.h"
#include "storage/folders.h"  // workingdir, add_trailing_slash
#include "storage/records.h"  // loadrecord

namespace {

constexpr int kBrowseRecordWords = 20;  // 40 bytes
constexpr int kBrowseTextLimit = 38;

}  // namespace

std::string read_fixed_string(std::span<const int32_t> words, int offset, int limit) {
  if (offset < 0 || size_t(offset) >= words.size()) return "";
  const int64_t length = std::clamp<int64_t>(words[size_t(offset)], 0, std::max(limit, 0));
  std::string text;
  for (int64_t i = 0; i < length; ++i) {
    const size_t word = size_t(offset) + 1 + size_t(i / 2);
    if (word >= words.size()) break;
    text += char(i % 2 == 0 ? words[word] & 0xFF : (words[word] >> 8) & 0xFF);
  }
  return text;
}

std::string read_browse_record(const std::string& file, int record) {
  // No working folder: no game is open, so there is no title to read.
  if (record < 0 || (file.empty() && workingdir.empty())) return "";
  const std::string path = file.empty() ? add_trailing_slash(workingdir) + "browse.txt" : file;
  std::array<int32_t, kBrowseRecordWords> words{};
  if (!loadrecord(words, path, kBrowseRecordWords, record, false)) return "";
  return read_fixed_string(words, 0, kBrowseTextLimit);
}

std::string load_game_title(const std::string& file) { return read_browse_record(file, 0); }

std::string getdisplayname(const std::string& default_name) {
  const std::string name = read_browse_record("", 0);
  return name.empty() ? default_name : name;
}
