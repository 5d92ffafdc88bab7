// Record-count fixes: counts in the general data against the lumps.
#include "gamedata/record_count_fixes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"      // game_lump_prefix, fatal_error
#include "core/needs_gamedata.h"  // gen
#include "core/paths.h"           // trimpath
#include "gamedata/maps/maplumpname.h"
#include "gamedata/record_sizes.h"  // ensure_file_length
#include "gamedata/upgrade_console.h"
#include "gfx/palette.h"  // graphics_file
#include "gfx/rgfx.h"
#include "gfx/spriteset.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

// A `gen` word is stored in 16 bits; a count larger than that cannot be kept.
constexpr int64_t kMaxRecords = 32768;

// Guards the indexing of gen in the functions that take a count word. The caller's name is passed
// only so that the log shows which one was given the bad index.
bool valid_count_word(int count_word, const std::string& caller) {
  if (count_word >= 0 && count_word < static_cast<int>(gen.size())) return true;
  debug_at_level(errShowBug, caller + ": bad count word " + std::to_string(count_word));
  return false;
}

// Length of the file at path, -1 when it cannot be opened.
int64_t lump_length(const std::string& path) {
  // Opened for reading only, so measuring a lump leaves it unchanged. An empty lump gives 0, which
  // stays distinct from the -1 of a failed open.
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) != FILE_OK) return -1;
  const int64_t length = file_length(fh);
  file_close(fh);
  return length;
}

// Extends the file at path with zero bytes to length bytes.
bool extend_lump(const std::string& path, int64_t length) {
  // Returns false only when the file does not open; fix_record_count then carries on with the
  // length it measured before.
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fh) != FILE_OK) return false;
  ensure_file_length(fh, length);
  file_close(fh);
  return true;
}

std::string sprites_description(const SpriteTypeInfo& info) {
  return std::string(info.name) + " sprites";
}

}  // namespace

// The file itself is not touched; path and description serve the messages. All the other functions
// here that settle a count from a lump or document end in this one, except where fix_record_count
// finds no lump.
void adjust_record_count(int count_word, int64_t records, const std::string& path,
                         const std::string& description, int offset) {
  if (!valid_count_word(count_word, "adjust_record_count")) return;
  if (records < 1) {
    debugline("fix*_record_count: " + trimpath(path) + " (" + description +
              ") has no records/doesn't exist");
    // A count never drops below one record, even when there is nothing stored, so the word stays
    // at 0 for offset 0 and at 1 for offset -1.
    records = 1;
  }
  records = std::min(records, kMaxRecords);
  // Turns the word back into a number of records. A word of 4 with offset 0 and a word of 5 with
  // offset -1 both mean 5 records. The assignment at the end is the exact inverse, so both must
  // change together.
  const int64_t old_records = int64_t(gen[count_word]) + offset + 1;
  if (old_records == records) return;
  upgrade_message("Adjusting record count for " + description + " lump, " +
                  std::to_string(old_records) + " -> " + std::to_string(records) + " (diff " +
                  std::to_string(records - old_records) + ")");
  gen[count_word] = int32_t(records - offset - 1);
}

void fix_record_count(int count_word, int32_t record_size, const std::string& path,
                      const std::string& description, int32_t header_size, int offset,
                      int level) {
  if (!valid_count_word(count_word, "fix_record_count")) return;
  // A lump that is absent and one that cannot be opened are treated alike from here on.
  const int64_t length = isfile(path) ? lump_length(path) : -1;
  if (length < 0) {
    debugline("fix_record_count: " + description + " lump " + trimpath(path) +
              " does not exist.");
    // This is the word for one record: 1 - offset - 1.
    gen[count_word] = -offset;
    return;
  }
  // Must come before the remainder and divisions below, which would divide by zero. The count is
  // left as it was.
  if (record_size <= 0) {
    showerror_at("Game seems to be corrupt, " + description + " lump has invalid/no binsize",
                 false, false);
    return;
  }
  // From here n is the length of the records alone, without the header. A lump holding no more
  // than its header goes down as 0 records, which adjust_record_count logs and raises to 1.
  int64_t n = length - header_size;
  if (n < 1) {
    adjust_record_count(count_word, 0, path, description, offset);
    return;
  }
  if (n % record_size != 0) {
    // What the current count says the lump should hold, used only for the wording of the message.
    // With n = 100, records of 40 bytes and a count of 3, expected is 120 and the file is short by
    // 20; with a count of 2 it is long by 20.
    const int64_t expected = int64_t(record_size) * (int64_t(gen[count_word]) + offset + 1);
    const int64_t diff = n - expected;
    // The difference is given as a size: "short by 20", not "short by -20".
    debug_at_level(level, "fix_record_count mismatch for " + description + " lump, " +
                              std::to_string(n) + " is not evenly divisible by " +
                              std::to_string(record_size) + " (" +
                              (diff < 0 ? "file short by " : "file long by ") +
                              std::to_string(diff < 0 ? -diff : diff) + " bytes)");
    // Rounds up whichever way the message went, so a partial last record is kept and filled out
    // with zeros: 100 bytes of 40-byte records become 120, giving 3 records.
    const int64_t padded = (n / record_size + 1) * record_size;
    if (extend_lump(path, header_size + padded)) {
      n = padded;
      debug_at_level(level, "Expanded " + description + " lump to " + std::to_string(n) + " bytes");
    } else {
      // n keeps its old value, so the division below drops the partial record: 100 bytes then
      // count as 2 records.
      debugerror("Error while opening " + path);
    }
  }
  adjust_record_count(count_word, n / record_size, path, description, offset);
}

void fix_recordless_lump(const std::string& path, int32_t record_size, int32_t header_size) {
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fh) != FILE_OK) {
    debugerror("Error while opening " + path);
    return;
  }
  const int64_t length = file_length(fh);
  // Even one byte after the header leaves the lump alone here; filling out a partial record is the
  // work of fix_record_count.
  if (length - header_size < 1) {
    debugline("fix_recordless_lump: " + path + " didn't exist or was length " +
              std::to_string(length));
    // A negative record size is taken as 0, so the length asked for is never less than the header.
    ensure_file_length(fh, int64_t(header_size) + std::max(record_size, 0));
  }
  file_close(fh);
}

void fix_sprite_record_count(int32_t sprite_type, int64_t records) {
  const SpriteTypeInfo& info = sprite_type_info(sprite_type);
  if (info.count_index < 0) return;  // loose frames have no count
  // The file name only feeds the message about missing records; the number of records comes from
  // the caller.
  const char* file = rgfx_filename(sprite_type);
  adjust_record_count(info.count_index, records, graphics_file(file), sprites_description(info),
                      info.count_offset);
}

void fix_sprite_lump(int32_t sprite_type) {
  const SpriteTypeInfo& info = sprite_type_info(sprite_type);
  if (info.count_index < 0) return;
  const std::string path = game_lump_prefix + ".pt" + std::to_string(sprite_type);
  // Two pixels share a byte, hence the division by 2: 8 frames of 32 x 40 take 5120 bytes. The
  // product is formed in 64 bits and then capped to fit the 32-bit record size.
  const int64_t bytes = int64_t(info.width) * info.height * info.frames / 2;
  const int32_t record_size = int32_t(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
  // Runs before the count so that an empty lump already holds one blank record when
  // fix_record_count measures it.
  fix_recordless_lump(path, record_size, 0);
  fix_record_count(info.count_index, record_size, path, sprites_description(info), 0, 0, errError);
}

void fix_spriteset_record_count(int32_t sprite_type) {
  if (!valid_sprite_type(sprite_type) || sprite_type < sprTypeHero) return;
  const std::string document = graphics_file(rgfx_filename(sprite_type));
  if (isfile(document)) {
    // The three old enemy sizes are skipped because the pass for sprTypeEnemy sets their counts
    // too, from the document it has open.
    if (sprite_type >= sprTypeSmallEnemy && sprite_type <= sprTypeLargeEnemy) return;
    Reload::Doc* doc = rgfx_open(document);
    if (!doc) return;  // refused documents are reported by rgfx_open
    fix_sprite_record_count(sprite_type, rgfx_num_spritesets(doc, sprite_type));
    if (sprite_type == sprTypeEnemy) {
      for (int32_t old_type = sprTypeSmallEnemy; old_type <= sprTypeLargeEnemy; ++old_type)
        fix_sprite_record_count(old_type, rgfx_num_spritesets(doc, old_type));
    }
    Reload::FreeDocument(doc);
    return;
  }
  if (sprite_type <= sprTypePortrait) {
    fix_sprite_lump(sprite_type);
  } else if (sprite_type == sprTypeBackdrop) {
    // The two full-screen lumps differ in what their word means. Three records make gen[100] 3,
    // the number of backdrops (offset -1), but gen[33] 2, the highest tileset number (offset 0).
    fix_record_count(100, 64000, game_lump_prefix + ".mxs", "Backdrops", 0, -1, errError);
  } else if (sprite_type == sprTypeTileset) {
    fix_record_count(33, 64000, game_lump_prefix + ".til", "Tilesets", 0, 0, errError);
  } else {
    // These types have no old lump to measure, so they are passed as 0 records, which is logged
    // and becomes a count of one.
    fix_sprite_record_count(sprite_type, 0);
  }
}

// gen[0] itself is the scan position, stepping up from the stored value's floor. Maps below the
// stored number are therefore not checked, and the count can grow but is not lowered by more than
// the final step.
void fix_map_count() {
  static constexpr std::array<const char*, 6> kLetters = {"t", "p", "e", "l", "n", "d"};
  const int32_t remembered = gen[0];
  // A negative count (a damaged game) would make the scan miss map 0.
  gen[0] = std::max(gen[0], 0);
  while (gen[0] < kMaxRecords) {
    std::array<bool, 6> present{};
    int found = 0;
    for (size_t i = 0; i < kLetters.size(); ++i) {
      present[i] = isfile(maplumpname(gen[0], kLetters[i]));
      found += present[i];
    }
    // A map exists if at least one of its six lumps does. The first number with none ends the
    // scan, so maps after a gap are not counted.
    if (found == 0) break;
    if (found < int(kLetters.size())) {
      for (size_t i = 0; i < kLetters.size(); ++i) {
        if (!present[i])
          showerror_at("map " + std::to_string(gen[0]) + " " +
                           trimpath(maplumpname(gen[0], kLetters[i])) + " is missing!",
                       false, false);
      }
    }
    ++gen[0];
  }
  // The loop stops one past the last map found, while gen[0] holds the highest map number.
  --gen[0];
  if (gen[0] < 0) fatal_error("Game has no maps!");
  if (gen[0] != remembered)
    upgrade_message("Fixed number of maps from " + std::to_string(remembered + 1) + " to " +
                    std::to_string(gen[0] + 1));
}
