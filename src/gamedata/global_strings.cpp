// The global string table and the stat and element names read from it.
#include "gamedata/global_strings.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/needs_game.h"   // game_lump_prefix
#include "gamedata/global_strings_state.h"
#include "storage/filelayer.h"

namespace global_strings_state {
std::string global_strings_buffer;
}
using global_strings_state::global_strings_buffer;

namespace {

constexpr int kRecordBytes = 11;

}  // namespace

void loadglobalstrings() {
  int fh = 0;
  if (OPENFILE(game_lump_prefix + ".stt", FOR_BINARY | ACCESS_READ, fh) != FILE_OK) return;
  const int64_t length = file_length(fh);
  if (length > 0) {
    std::string bytes(size_t(length), '\0');
    bytes.resize(size_t(std::max<int64_t>(0, file_read(fh, 1, bytes.data(), length))));
    if (!bytes.empty()) global_strings_buffer = std::move(bytes);
  }
  lazyclose(fh);
}

std::string readglobalstring(int index, const std::string& default_text, int max_length) {
  if (index < 0) return default_text;
  const int64_t start = int64_t(index) * kRecordBytes;
  if (int64_t(global_strings_buffer.size()) < start + 2) return default_text;
  const int stored = uint8_t(global_strings_buffer[size_t(start)]);
  // A long string runs on into the following records, but never past the
  // end of the table.
  const int64_t available = int64_t(global_strings_buffer.size()) - (start + 1);
  const int64_t count = std::min<int64_t>({std::max(0, max_length), stored, available});
  return global_strings_buffer.substr(size_t(start + 1), size_t(count));
}

void getstatnames(std::vector<std::string>& names) {
  // Stat order, with the global string and default naming each stat.
  struct StatName {
    int string_number;
    const char* fallback;
  };
  static constexpr StatName kStats[12] = {
      {0, "HP"},     {1, "MP"},    {2, "Atk"},   {3, "Aim"}, {5, "Def"},  {6, "Dodge"},
      {29, "Magic"}, {30, "Will"}, {8, "Speed"}, {7, "Ctr"}, {31, "MP~"}, {4, "Hits"},
  };
  names.resize(12);
  for (size_t s = 0; s < 12; ++s)
    names[s] = readglobalstring(kStats[s].string_number, kStats[s].fallback, 10);
}

void get_element_names(std::vector<std::string>& names) {
  // gen[89] comes from the game's file: no more names than elements exist.
  const int count = std::clamp(gen[89], 0, max_elements);
  names.assign(size_t(count), std::string());
  for (int e = 0; e < count; ++e) {
    std::string fallback = "Element" + std::to_string(e + 1);
    if (e < 8) {
      fallback = readglobalstring(17 + e, fallback, 10);
    } else if (e < 16) {
      // Older games named these after the enemy types they were made from.
      fallback = readglobalstring(e + 1, "EnemyType" + std::to_string(e), 10) + "-killer";
      fallback.resize(std::min<size_t>(fallback.size(), 14));
    }
    names[size_t(e)] = readglobalstring(174 + 2 * e, fallback, 14);
  }
}
