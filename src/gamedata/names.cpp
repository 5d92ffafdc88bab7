// Tag names and the counted-string readers.
#include "gamedata/names.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/needs_game.h"   // game_lump_prefix
#include "core/needs_gamedata.h"
#include "storage/filelayer.h"
#include "storage/records.h"

namespace {

// ".tmn": 42-byte records, a length word and up to 20 characters.
constexpr int kTagNameWords = 21;
constexpr int kTagNameLength = 20;

// Sign-extends, so the bytes FF FF give -1, which the caller's clamp turns into length 0.
int32_t le16(const uint8_t* b) { return int16_t(uint16_t(b[0] | (b[1] << 8))); }

// The length word and `count` items of `item_bytes` each at the current
// position, all consumed; each item's low byte is a character.
std::string read_counted_items(int fnum, int count, int item_bytes) {
  count = std::max(0, count);
  std::vector<uint8_t> bytes(2 + size_t(count) * size_t(item_bytes), 0);
  // Reads the full field whatever its length word says, so the next read starts behind it: 20
  // two-byte items take 42 bytes.
  file_read(fnum, 0, bytes.data(), int64_t(bytes.size()));
  const int length = std::clamp(le16(bytes.data()), 0, count);
  std::string text;
  for (int i = 0; i < length; ++i) text += char(bytes[2 + size_t(i) * size_t(item_bytes)]);
  return text;
}

}  // namespace

std::string load_tag_name(int tag) {
  if (tag == 0) return "";
  if (tag == 1) return "Never";
  if (tag == -1) return "Always";
  // Widened first because the absolute value of INT32_MIN does not fit in 32 bits. Tags 5 and -5
  // share record 5.
  const int64_t t = std::llabs(int64_t(tag));
  if (t > gen[56]) return "";
  return read_record_string(int(t), game_lump_prefix + ".tmn", kTagNameWords, 0, kTagNameLength,
                            0, false);
}

// The length sits at offset and the characters start gap words after it: for words 2, 0, 72, 105
// with offset 0 and gap 1 the result is "Hi". A length beyond limit is cut to it.
std::string readbinstring(std::span<const int32_t> words, int offset, int limit, int gap) {
  if (offset < 0 || size_t(offset) >= words.size()) return "";
  const int length = std::clamp(words[size_t(offset)], 0, std::max(0, limit));
  std::string text;
  for (int i = 0; i < length; ++i) {
    const int64_t at = int64_t(offset) + 1 + gap + i;
    // A negative gap can point before the first word; those positions are skipped.
    if (at < 0) continue;
    if (at >= int64_t(words.size())) break;
    const int32_t c = words[size_t(at)];
    // Words that are no byte value are left out, so the text can be shorter than the length word.
    if (c >= 0 && c <= 255) text += char(c);
  }
  return text;
}

// Offset, limit and gap count 32-bit words of the loaded buffer, not bytes of the file.
std::string read_record_string(int record, const std::string& filename, int record_words,
                               int offset, int limit, int gap, bool warn) {
  if (record < 0 || record_words <= 0) return "";
  std::vector<int32_t> buf(size_t(record_words), 0);
  if (!loadrecord(buf, filename, record_words, record, warn)) return "";
  return readbinstring(buf, offset, limit, gap);
}

std::string readcountedstring(int fnum, int size) { return read_counted_items(fnum, size, 1); }

std::string read_counted_word_string(int fnum, int size) {
  return read_counted_items(fnum, size, 2);
}
