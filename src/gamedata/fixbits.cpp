// The applied-fixes table "fixbits.bin", and extending a file that a fix bit
// is written into.
#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/folders.h"  // workingdir, add_trailing_slash

namespace {

// A game knows 34 bits (5 bytes); anything near this long is corrupt, and
// reading it whole would only cost memory and time. Bits past it read clear.
constexpr int64_t kMaxFixbitsBytes = 1 << 20;

struct FixbitsCache {
  bool loaded = false;
  // The file's bytes and one zero byte more, so a missing file is one byte.
  std::vector<uint8_t> bytes;
};
FixbitsCache cache;

const std::vector<uint8_t>& cached_bytes() {
  if (!cache.loaded) load_fixbits();
  return cache.bytes;
}

}  // namespace

void load_fixbits() {
  cache.bytes.assign(1, 0);
  int fh = 0;
  if (OPENFILE(add_trailing_slash(workingdir) + "fixbits.bin", FOR_BINARY | ACCESS_READ, fh) ==
      FILE_OK) {
    const int64_t length = std::clamp<int64_t>(file_length(fh), 0, kMaxFixbitsBytes);
    cache.bytes.assign(size_t(length) + 1, 0);
    const int64_t got = length > 0 ? file_read(fh, 1, cache.bytes.data(), length) : 0;
    file_close(fh);
    if (got < length) showerror_at("Couldn't read fixbits! Data will load corrupted", false, false);
  }
  cache.loaded = true;
}

void clear_stored_fixbits() { cache = FixbitsCache{}; }

bool getfixbit(int bit) {
  if (bit < 0) {
    debug_at_level(errShowBug, "GETFIXBIT: Bad fixbit " + std::to_string(bit));
    return false;
  }
  const std::vector<uint8_t>& bytes = cached_bytes();
  if (int64_t(bit) >= 8 * (int64_t(bytes.size()) - 1)) return false;
  return (bytes[size_t(bit / 8)] >> (bit % 8)) & 1;
}

void setfixbit(int bit, bool value) {
  // A negative bit would address before the file; it is as wrong as one past
  // the known bits.
  if (bit < 0 || bit > last_known_fixbit) {
    showerror_at("setfixbit(" + std::to_string(bit) + "): sizefixbits wrong!", true, false);
    return;
  }
  const std::string path = add_trailing_slash(workingdir) + "fixbits.bin";
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fh) != FILE_OK) {
    showerror_at("Impossible to upgrade game: Could not write " + path, true, false);
    return;
  }
  const int64_t at = bit / 8 + 1;
  ensure_file_length(fh, at);
  uint8_t byte = 0;
  file_read(fh, at, &byte, 1);
  const uint8_t mask = uint8_t(1u << (bit % 8));
  byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
  file_write(fh, at, &byte, 1);
  file_close(fh);
  clear_stored_fixbits();
}

int64_t fixbits_highest_bit() { return (int64_t(cached_bytes().size()) - 1) * 8 - 1; }

void ensure_file_length(int fnum, int64_t length) {
  const int64_t current = file_length(fnum);
  if (current < 0 || current >= length) return;
  const int64_t position = file_tell(fnum);
  const std::vector<uint8_t> zeros(size_t(length - current), 0);
  file_write(fnum, current + 1, zeros.data(), int64_t(zeros.size()));
  file_seek(fnum, position);
}
