#include "core/bitarray.h"

#include <string>

#include "core/errors.h"
#include "core/needs_gamedata.h"

namespace {

// Element index of flag bitnum counted from element wordnum, or -1 when that
// lies outside the array. Negative word and bit numbers never address a flag:
// a negative bit number would make a negative shift.
int64_t element_of(size_t size, int wordnum, int bitnum) {
  if (wordnum < 0 || bitnum < 0) return -1;
  const int64_t element = int64_t(wordnum) + bitnum / 16;
  return element < int64_t(size) ? element : -1;
}

std::string overflow_text(const char* what, size_t size, int wordnum, int bitnum) {
  return std::string(what) + " overflow: ub " + std::to_string(int64_t(size) - 1) + ", wordnum " +
         std::to_string(wordnum) + ", bitnum " + std::to_string(bitnum);
}

}  // namespace

int readbit(std::span<const int32_t> bits, int wordnum, int bitnum) {
  const int64_t element = element_of(bits.size(), wordnum, bitnum);
  if (element < 0) {
    // The word and bit come from a game's data or scripts: an error of the
    // game, shown as one, not a fault of the program.
    showerror_at(overflow_text("readbit", bits.size(), wordnum, bitnum), false, false);
    return 0;
  }
  return (bits[element] >> (bitnum % 16)) & 1;
}

void setbit(std::span<int32_t> bits, int wordnum, int bitnum, int value) {
  const int64_t element = element_of(bits.size(), wordnum, bitnum);
  if (element < 0) {
    showerror_at(overflow_text("setbit", bits.size(), wordnum, bitnum) + ", v " + std::to_string(value),
                 false, false);
    return;
  }
  const int32_t mask = int32_t(1) << (bitnum % 16);
  if (value)
    bits[element] |= mask;
  else
    bits[element] &= ~mask;
}

int xbit_is_set(std::span<const int32_t> bits, int bitnum, int wordnum) {
  return readbit(bits, wordnum, bitnum) ? -1 : 0;
}

int preference_bit(int n) {
  // Bits 0-15 live in word 101; the later words were added as the options grew.
  if (n < 16) return xbit_is_set(gen, n, 101);
  if (n < 48) return xbit_is_set(gen, n - 16, 177);
  return xbit_is_set(gen, n - 48, 222);
}

int record_bitset_readbit(std::span<const int32_t> bitset, int n) {
  return readbit(bitset, 0, n) ? -1 : 0;
}

int readblock(const uint8_t* cells, int width, int height, int x, int y, int default_value) {
  if (cells && x >= 0 && x < width && y >= 0 && y < height) return cells[int64_t(y) * width + x];
  if (default_value != readblock_no_default) return default_value;
  report_once(errShowBug, "illegal readblock call " + std::to_string(x) + " " + std::to_string(y));
  return 0;
}
