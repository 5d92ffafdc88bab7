// The name tables of a game's scripts: "plotscr.lst", "lookup1.bin",
// "commands.bin" and "srcfiles.txt". Every read is checked against the
// file's size.
#include "script/script_names.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_script.h"
#include "gamedata/record_sizes.h"
#include "script/command_table.h"
#include "script/script_errors.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

// These tables turn script ids, trigger ids and command numbers into text for messages.
// load_script_names fills the first two from the game's folder, and scriptname and
// script_id_of_trigger then search them in memory. Command names are instead looked up in a file
// on demand and cached, while read_srcfiles_txt fills the third table on its own.
std::vector<ScriptNameEntry> script_names;
std::vector<TriggerEntry> lookup1_bin_cache;
std::vector<SourceFileEntry> script_source_files;

namespace {

std::vector<std::pair<int32_t, std::string>> commandname_cache;

// An empty file counts as success with empty bytes; a failed open or a short read returns false.
// The file is closed before either result of the read is returned.
bool read_file(const std::string& path, std::string& bytes) {
  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) return false;
  const int64_t length = file_length(fnum);
  bytes.assign(size_t(std::max<int64_t>(0, length)), '\0');
  const bool ok = length <= 0 || file_read(fnum, 1, bytes.data(), length) == length;
  file_close(fnum);
  return ok;
}

// The word is signed, so 0xFFFF reads as -1, and callers must expect negative ids, offsets and
// lengths.
int32_t le16(const std::string& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return int16_t(uint16_t(uint8_t(b[at])) | uint16_t(uint8_t(b[at + 1])) << 8);
}

// The name of a record: its length word at `at`, the bytes after it, at most
// `max` of them and never past the record or the file.
std::string counted_name(const std::string& b, size_t at, int32_t max, size_t record_end) {
  // A negative length becomes 0 and gives an empty name. For the record at byte 40 of plotscr.lst,
  // a length of 50 is cut to 36, so the name runs from byte 44 up to 80.
  const int32_t length = std::clamp(le16(b, at), 0, max);
  const size_t start = at + 2;
  const size_t end = std::min({start + size_t(length), record_end, b.size()});
  return start < end ? b.substr(start, end - start) : "";
}

std::string game_folder() { return add_trailing_slash(workingdir); }

}  // namespace

// load_script_names leaves this cache alone, so names cached from an earlier commands.bin stay
// until this is called or newer entries push them out.
void clear_commandname_cache() { commandname_cache.clear(); }

void load_script_names() {
  script_names.clear();
  lookup1_bin_cache.clear();
  std::string b;
  if (read_file(game_folder() + "plotscr.lst", b)) {
    for (size_t at = 0; at + 40 <= b.size(); at += 40)
      script_names.push_back({le16(b, at), counted_name(b, at + 2, 36, at + 40)});
  } else {
    debugline("plotscr.lst missing");
  }
  if (read_file(game_folder() + "lookup1.bin", b)) {
    const int32_t size = getbinsize(14);
    // A record must hold at least its id and length word; a size of 0 would also keep the loop
    // below from advancing.
    if (size >= 4) {
      for (size_t at = 0; at + size_t(size) <= b.size(); at += size_t(size)) {
        TriggerEntry t;
        t.id = le16(b, at);
        t.name = counted_name(b, at + 2, 64, at + size_t(size));
        t.extra = size >= 70 ? le16(b, at + 68) : 1;
        lookup1_bin_cache.push_back(t);
      }
    }
  } else {
    debugline("lookup1.bin missing");
  }
  // A trigger's id is 16384 plus its position, so the order of lookup1_bin_cache must not change
  // after this. Brackets mark a trigger that has no script.
  for (size_t i = 0; i < lookup1_bin_cache.size(); ++i) {
    const TriggerEntry& t = lookup1_bin_cache[i];
    script_names.push_back({int32_t(16384 + i), t.id == 0 ? "[" + t.name + "]" : t.name});
  }
}

int32_t script_id_of_trigger(int32_t id, bool warn) {
  // With three triggers, 16384 to 16386 are looked up; other ids are returned unchanged.
  if (id < 16384 || int64_t(id) > 16383 + int64_t(lookup1_bin_cache.size())) return id;
  const TriggerEntry& t = lookup1_bin_cache[size_t(id - 16384)];
  if (t.id == 0 && warn)
    scripterr_filtered("Tried to use script '" + t.name +
                           "' but none with that name. (It was missing last time scripts were "
                           "re-imported. Use \"Find broken script triggers\" in the editor.)",
                       serrMajor);
  return t.id;
}

std::string scriptname(int32_t id) {
  if (id == 0) return "[none]";
  for (const ScriptNameEntry& e : script_names)
    if (e.id == id) return e.name;
  return "[id " + std::to_string(id) + "]";
}

std::string commandname(int32_t id) {
  for (const auto& [cached_id, name] : commandname_cache)
    if (cached_id == id) return name;
  // The built-in name, or "cmd" with the number, stands unless commands.bin supplies a record for
  // this id.
  std::string name = builtin_command_name(id);
  if (name.empty()) name = "cmd" + std::to_string(id);
  std::string b;
  if (read_file(script_temp_dir() + "commands.bin", b) && b.size() >= 6) {
    const int32_t table = le16(b, 0);
    const int32_t version = le16(b, 2);
    const int32_t count = le16(b, 4);
    if (version <= 0 && id >= 0 && id < count && table >= 0) {
      // The table holds one two-byte record offset per command: with the table at 6, command 10
      // has its offset at byte 26. An offset of 0, also read when the word lies past the end,
      // keeps the fallback name.
      const int32_t record = le16(b, size_t(table) + 2 * size_t(id));
      if (record > 0 && size_t(record) + 4 <= b.size())
        name = counted_name(b, size_t(record) + 2, 50, b.size());
    }
  }
  // Keep the cache small: a game names a few hundred commands at most.
  if (commandname_cache.size() >= 64) commandname_cache.erase(commandname_cache.begin());
  // New names go to the back, so the entry dropped from a full cache is the one loaded longest
  // ago, however recently it was used.
  commandname_cache.emplace_back(id, name);
  return name;
}

void read_srcfiles_txt() {
  script_source_files.clear();
  std::string b;
  if (!read_file(script_temp_dir() + "srcfiles.txt", b)) return;
  std::string field;
  auto take = [&](const std::string& f) {
    // Only the first '=' splits the field, so a value may contain more of them; the key is matched
    // in any case.
    const size_t eq = f.find('=');
    if (eq == std::string::npos) return;
    std::string key = f.substr(0, eq);
    for (char& c : key) c = char(std::tolower(uint8_t(c)));
    const std::string value = f.substr(eq + 1);
    if (key == "file") {
      // A "file" field starts a new entry, and the fields after it fill that entry until the next
      // one. Offset and length stay -1 when not given.
      script_source_files.push_back({value, "", -1, -1});
      return;
    }
    if (script_source_files.empty()) {
      debugline("unexpected line in srcfiles.txt: " + f);
      return;
    }
    SourceFileEntry& e = script_source_files.back();
    if (key == "lump") e.lumpname = value;
    else if (key == "offset") e.offset = std::atoi(value.c_str());
    else if (key == "length") e.length = std::atoi(value.c_str());
  };
  for (char c : b) {
    // CR LF yields an empty field between the two characters, which is skipped.
    if (c == ',' || c == '\n' || c == '\r') {
      if (!field.empty()) take(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field may end with the file instead of a separator.
  if (!field.empty()) take(field);
}
