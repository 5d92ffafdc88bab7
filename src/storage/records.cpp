// Record files, single 16-bit values, BSAVE arrays and file hashes.
#include "storage/records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"  // fatal_error
#include "core/sha1.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

namespace {

// Moves 16-bit words between files and arrays of 32-bit integers, and hashes whole files. Both
// directions go through a byte buffer: word_at and put_word convert each word, and record_position
// turns a record number into a file-layer position. The overloads that take a filename open the
// file, hand the open number to their counterpart and close it again. The buffers start out
// zeroed, so whatever a short read or a short array leaves unfilled comes out as 0.
constexpr uint32_t read_flags = FOR_BINARY | ACCESS_READ;

// The cast to int16_t carries the sign into the result: bytes FF FF make 65535, returned as -1.
int32_t word_at(const uint8_t* bytes) {
  return int16_t(uint16_t(bytes[0] | (bytes[1] << 8)));
}

// Keeps the low 16 bits only: 70000 is stored as 4464, and -2 as FE FF.
void put_word(uint8_t* bytes, int32_t value) {
  bytes[0] = uint8_t(value & 0xFF);
  bytes[1] = uint8_t((value >> 8) & 0xFF);
}

// File-layer position of a record, or 0 (the current position) for r = -1.
int64_t record_position(int n, int r) {
  // The multiplication is done in 64 bits so that large files do not overflow an int. Record 3 of
  // 10 words starts at 3 x 10 x 2 + 1 = 61, the 1 because positions count from 1.
  return r == -1 ? 0 : int64_t(r) * n * 2 + 1;
}

std::string num(int64_t n) { return std::to_string(n); }

}  // namespace

// ---------------------------------------------------------------------------
// Records

bool loadrecord(std::span<int32_t> buf, int fnum, int n, int r, bool warn, bool partial_ok) {
  // This return and the one for n below 1 leave buf untouched, unlike a read past the end, which
  // zeroes it.
  if (r < -1) {
    debug_at_level(errShowBug,
                   "LOADRECORD: Tried to read record " + num(r) + " of " + openfile_name(fnum));
    return false;
  }
  if (n < 1) return false;
  if (buf.size() < size_t(n)) {
    showbug("loadrecord: " + num(n) + " ints will not fit in " + num(int64_t(buf.size())) +
            " element array, in " + openfile_name(fnum));
  }

  const int64_t want = int64_t(n) * 2;
  // Sized for the whole record even when buf is shorter, so the read still covers all n words and
  // a following read with r = -1 starts at the next record.
  std::vector<uint8_t> bytes(size_t(want), 0);
  int64_t got = file_read(fnum, record_position(n, r), bytes.data(), want);
  if (got < 0) got = 0;

  bool result = true;
  if (got < want) {
    // With n = 4 and 5 bytes left in the file, words 0 and 1 are complete, word 2 has only its low
    // byte and word 3 is 0; the result is then partial_ok.
    result = got > 0 && partial_ok;
    if (warn && !result) {
      debug("loadrecord: record " + num(r) + " is " + (got > 0 ? "partially " : "") +
            "off the end of " + openfile_name(fnum));
      debug(" read " + num(got) + " instead of " + num(want));
    }
  }

  // The smaller count bounds the copy, so a short buf receives just the first words of the record.
  size_t count = std::min(size_t(n), buf.size());
  for (size_t i = 0; i < count; i++) buf[i] = word_at(&bytes[2 * i]);
  return result;
}

bool loadrecord(std::span<int32_t> buf, const std::string& filename, int n, int r, bool warn,
                bool partial_ok) {
  if (n < 1) return false;
  int fnum = 0;
  if (OPENFILE(filename, read_flags, fnum) != FILE_OK) {
    if (warn) debug("File not found loading record " + num(r) + " from " + filename);
    size_t count = std::min(size_t(n), buf.size());
    std::fill_n(buf.begin(), count, 0);
    return false;
  }
  bool result = loadrecord(buf, fnum, n, r, warn, partial_ok);
  lazyclose(fnum);
  return result;
}

int64_t records_in_file(const std::string& filename, int n) {
  if (n < 1) return 0;
  int fnum = 0;
  if (OPENFILE(filename, read_flags, fnum) != FILE_OK) return 0;
  const int64_t length = file_length(fnum);
  lazyclose(fnum);
  const int64_t record_bytes = int64_t(n) * 2;
  // Rounds up so that a partial last record counts: 45 bytes with n = 10 give (45 + 19) / 20 = 3.
  return length > 0 ? (length + record_bytes - 1) / record_bytes : 0;
}

void storerecord(std::span<const int32_t> buf, int fnum, int n, int r) {
  if (r < -1) {
    debug_at_level(errShowBug,
                   "STORERECORD: Tried to write record " + num(r) + " of " + openfile_name(fnum));
    return;
  }
  // A record of no words writes nothing (and a negative size must not reach
  // the buffer below).
  if (n < 1) return;
  if (buf.size() < size_t(n)) {
    debug_at_level(errBug, "storerecord: array has only " + num(int64_t(buf.size())) +
                               " elements, record is " + num(n) + " ints");
  }
  // Words that buf lacks stay 0 here, so the full record is written and old data in its place is
  // overwritten.
  std::vector<uint8_t> bytes(size_t(n) * 2, 0);
  size_t count = std::min(size_t(n), buf.size());
  for (size_t i = 0; i < count; i++) put_word(&bytes[2 * i], buf[i]);
  file_write(fnum, record_position(n, r), bytes.data(), int64_t(bytes.size()));
}

void storerecord(std::span<const int32_t> buf, const std::string& filename, int n, int r) {
  int fnum = 0;
  // Opened for reading and writing so that the other records survive; the write-only open in
  // bsave_array replaces the file.
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ_WRITE, fnum) != FILE_OK) {
    debug("could not write record to " + filename);
    return;
  }
  storerecord(buf, fnum, n, r);
  lazyclose(fnum);
}

// ---------------------------------------------------------------------------
// Single 16-bit values

void write_int16_at(int fnum, int64_t pos, int32_t value) {
  if (pos < -1) return;
  uint8_t bytes[2];
  put_word(bytes, value);
  // Position 0 tells the file layer to carry on from where it stands, so -1 and 0 both map to it.
  file_write(fnum, pos <= 0 ? 0 : pos, bytes, 2);
}

int32_t read_short_at(int fnum, int64_t pos) {
  if (pos < -1) return 0;
  uint8_t bytes[2] = {0, 0};
  file_read(fnum, pos <= 0 ? 0 : pos, bytes, 2);
  return word_at(bytes);
}

int32_t readshort_from_file(const std::string& filename, int64_t pos) {
  int fnum = 0;
  if (OPENFILE(filename, read_flags, fnum) != FILE_OK) return 0;
  int32_t value = read_short_at(fnum, pos);
  file_close(fnum);
  return value;
}

void writeshort_to_file(const std::string& filename, int64_t pos, int32_t value) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ_WRITE, fnum) != FILE_OK) return;
  write_int16_at(fnum, pos, value);
  file_close(fnum);
}

// ---------------------------------------------------------------------------
// BSAVE arrays

void bload_array(const std::string& filename, std::span<int32_t> array, const std::string& message) {
  int fnum = 0;
  // fileisreadable comes first and also turns away an empty name or a directory.
  if (!fileisreadable(filename) || OPENFILE(filename, read_flags, fnum) != FILE_OK) {
    fatal_error(message);
  }
  uint8_t header[7] = {0};
  int64_t got = file_read(fnum, 1, header, 7);
  int32_t length = word_at(&header[5]);
  // A truncated header or a negative length cannot come from bsave_array;
  // reading on would fill the array with whatever follows.
  if (got < 7 || header[0] != 0xFD || length < 0) {
    file_close(fnum);
    fatal_error(message + " (bad header)");
  }
  // The format reads length x 0.5 - 1 rounded half to even as the last word
  // index: an odd length L = 2m + 1 gives m when m is even, else m - 1.
  int32_t m = length / 2;
  // Length 5 gives m = 2 and last = 2, so three words; length 7 gives m = 3 and last = 2, also
  // three. Length 0 gives last = -1, so no words.
  int32_t last = length % 2 == 0 ? m - 1 : (m % 2 == 0 ? m : m - 1);
  size_t words = size_t(last + 1);
  std::vector<uint8_t> bytes(words * 2, 0);
  // Reads on from just behind the header. For length 5 this asks for 6 bytes where bsave_array
  // stored 5; the missing high byte stays 0.
  if (words > 0) file_read(fnum, 0, bytes.data(), int64_t(bytes.size()));
  file_close(fnum);
  // Words beyond the end of array are dropped.
  size_t count = std::min(words, array.size());
  for (size_t i = 0; i < count; i++) array[i] = word_at(&bytes[2 * i]);
}

void bsave_array(const std::string& filename, std::span<const int32_t> array, int length) {
  // The header holds the length as a signed 16-bit number; a longer array
  // would be written as a file that bload_array refuses.
  if (length < 0 || length > 32767) {
    debug_at_level(errShowBug, "bsave_array: can't save " + num(length) + " bytes to " + filename);
    return;
  }
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fnum) != FILE_OK) return;
  // Whole words only: length 5 gives 2 here, while the buffer below still has room for all 5 data
  // bytes.
  size_t words = size_t(length / 2);
  std::vector<uint8_t> bytes(7 + size_t(length), 0);
  bytes[0] = 0xFD;
  put_word(&bytes[1], 0x9999);
  put_word(&bytes[3], 0);
  put_word(&bytes[5], length);
  for (size_t i = 0; i < words && i < array.size(); i++) put_word(&bytes[7 + 2 * i], array[i]);
  if (length % 2 == 1 && !array.empty()) {
    int32_t last = words < array.size() ? array[words] : array.back();
    bytes[7 + 2 * words] = uint8_t(last & 0xFF);
  }
  file_write(fnum, 1, bytes.data(), int64_t(bytes.size()));
  file_close(fnum);
}

// ---------------------------------------------------------------------------
// Hashes of whole files

void file_hash(int fnum, uint8_t digest[20]) {
  int64_t left = file_length(fnum);
  SHA1_CTX ctx;
  SHA1_Init(&ctx);
  // Large reads: the hash, not the calls, should be the cost.
  constexpr int64_t kBlock = 256 * 1024;
  std::vector<uint8_t> block(kBlock);
  // Going back to position 1 makes the digest cover the whole file wherever the caller had left
  // it.
  bool failed = left < 0 || file_seek(fnum, 1) != FILE_OK;
  while (!failed && left > 0) {
    int64_t got = file_read(fnum, 0, block.data(), std::min<int64_t>(left, kBlock));
    // Bytes are still expected here, so reading none counts as a failure, not as the end. An empty
    // file skips the loop and gets the digest of no data.
    if (got <= 0) {
      failed = true;
      break;
    }
    SHA1_Update(&ctx, block.data(), size_t(got));
    left -= got;
  }
  // Runs after a failure too; the digest of the part read so far is then overwritten with zeros.
  SHA1_Final(digest, &ctx);
  if (failed) {
    debug("file_hash: fgetiob failed!");
    std::memset(digest, 0, 20);
  }
}

void file_hash(const std::string& filename, uint8_t digest[20]) {
  int fnum = 0;
  if (OPENFILE(filename, read_flags, fnum) != FILE_OK) {
    debug("file_hash: couldn't open " + filename);
    std::memset(digest, 0, 20);
    return;
  }
  file_hash(fnum, digest);
  file_close(fnum);
}

namespace {
int64_t digest_head(const uint8_t digest[20]) {
  uint64_t value = 0;
  // Shifting an unsigned value keeps this well defined; a first byte of 0x80 or above makes the
  // returned integer negative.
  for (int i = 0; i < 8; i++) value = (value << 8) | digest[i];
  return int64_t(value);
}
}  // namespace

int64_t file_hash_of(const std::string& filename) {
  uint8_t digest[20];
  // A file that cannot be read leaves a zeroed digest, so the result is 0.
  file_hash(filename, digest);
  return digest_head(digest);
}

int64_t file_hash_of_open(int fnum) {
  uint8_t digest[20];
  file_hash(fnum, digest);
  return digest_head(digest);
}
