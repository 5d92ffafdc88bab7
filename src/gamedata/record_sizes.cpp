// The record-size table "binsize.bin": stored sizes of the game's records
// against the sizes this build writes.
#include "gamedata/record_sizes.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/errors.h"
#include "storage/filelayer.h"
#include "storage/folders.h"  // workingdir, add_trailing_slash

namespace {

// What this build writes, per kind.
constexpr std::array<int32_t, binsize_kinds> kCurrentSizes = {632, 84, 32,  34,  764, 56,  68, 126,
                                                              422, 38, 858, 744, 480, 314, 70};
// What a kind's records were before "binsize.bin" recorded it; 0 where its
// lump did not exist yet.
constexpr std::array<int32_t, binsize_kinds> kAssumedSizes = {0,   64, 0,   0,   40,  0,  0, 0,
                                                              400, 30, 636, 320, 200, 40, 40};

struct RecordSizeCache {
  bool loaded = false;
  std::array<int32_t, binsize_kinds> sizes{};
};
RecordSizeCache cache;

bool known_kind(int kind) { return kind >= 0 && kind < binsize_kinds; }

}  // namespace

void load_binsize() {
  cache.sizes = kAssumedSizes;
  int fh = 0;
  if (OPENFILE(add_trailing_slash(workingdir) + "binsize.bin", FOR_BINARY | ACCESS_READ, fh) ==
      FILE_OK) {
    uint8_t bytes[current_binsize_length] = {};
    // A longer file is newer data (check_game_format warns about it); only
    // the kinds this build knows are read. An odd last byte is no entry.
    const int64_t got = std::max<int64_t>(file_read(fh, 1, bytes, sizeof bytes), 0);
    for (int64_t kind = 0; kind < got / 2; ++kind)
      cache.sizes[size_t(kind)] = int16_t(uint16_t(bytes[2 * kind] | (bytes[2 * kind + 1] << 8)));
    file_close(fh);
  }
  cache.loaded = true;
}

void setbinsize(int kind, int32_t size) {
  if (!known_kind(kind)) {
    debug_at_level(errShowBug, "SETBINSIZE: Unknown binsize entry " + std::to_string(kind));
    return;
  }
  int fh = 0;
  if (OPENFILE(add_trailing_slash(workingdir) + "binsize.bin", FOR_BINARY | ACCESS_READ_WRITE,
               fh) != FILE_OK) {
    showerror_at("Failed to write binsize.bin(" + std::to_string(kind) +
                     "), this will definitely cause data corruption!!",
                 false, false);
    return;
  }
  // Read the cache before the file changes, so the other kinds keep the
  // sizes they had.
  if (!cache.loaded) load_binsize();
  ensure_file_length(fh, 2 * int64_t(kind));
  const uint16_t word = uint16_t(size);
  const uint8_t bytes[2] = {uint8_t(word & 0xFF), uint8_t(word >> 8)};
  file_write(fh, 2 * int64_t(kind) + 1, bytes, 2);
  file_close(fh);
  cache.sizes[size_t(kind)] = int16_t(word);
}

void clear_record_sizes_cache() { cache = RecordSizeCache{}; }

int32_t getbinsize(int kind) {
  if (!known_kind(kind)) {
    debug_at_level(errShowBug,
                   "GETBINSIZE: Request for unknown binsize entry " + std::to_string(kind));
    return 0;
  }
  if (!cache.loaded) load_binsize();
  return cache.sizes[size_t(kind)];
}

int32_t curbinsize(int kind) { return known_kind(kind) ? kCurrentSizes[size_t(kind)] : 0; }

int32_t dimbinsize(int kind) { return std::max(getbinsize(kind), curbinsize(kind)) / 2 - 1; }

int32_t dimbinsize_attack() { return dimbinsize(0); }
