/*
 * Carries both hashes from bytes of any length to whole blocks and on to a digest, with the block
 * function passed in as a pointer. Updates go through absorb; at the end the hash feeds
 * final_padding's bytes through absorb too, then writes its state with store_be32. Nothing is kept
 * here between calls: state, buffer and bit count belong to the caller.
 */
#include "core/sha_stream.h"

#include <cstring>

namespace sha_blocks {

void absorb(uint32_t* state, uint8_t buffer[64], size_t used, const uint8_t* in, size_t length,
            BlockFn block) {
  if (used > 0) {
    const size_t take = 64 - used < length ? 64 - used : length;
    std::memcpy(buffer + used, in, take);
    in += take;
    length -= take;
    // Still short of a block, so all input is used up. With 60 bytes waiting and 10 new ones, 4
    // complete the block and 6 start the next.
    if (used + take < 64) return;
    block(state, buffer, 1);
  }
  if (length >= 64) {
    block(state, in, length / 64);
    in += length / 64 * 64;
    length %= 64;
  }
  if (length > 0) std::memcpy(buffer, in, length);
}

size_t final_padding(uint64_t bits, uint8_t tail[72]) {
  const size_t used = (bits / 8) % 64;
  // With 55 bytes used, 1 byte of padding and the 8 of the length just fit. With 56 they do not,
  // so the padding runs through another block: 64 + 8 = 72 bytes, the full size of tail.
  const size_t pad_len = used < 56 ? 56 - used : 120 - used;
  std::memset(tail, 0, pad_len);
  tail[0] = 0x80;
  for (int i = 0; i < 8; i++) tail[pad_len + i] = uint8_t(bits >> (56 - 8 * i));
  return pad_len + 8;
}

void store_be32(const uint32_t* words, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; i++) {
    out[4 * i] = uint8_t(words[i] >> 24);
    out[4 * i + 1] = uint8_t(words[i] >> 16);
    out[4 * i + 2] = uint8_t(words[i] >> 8);
    out[4 * i + 3] = uint8_t(words[i]);
  }
}

std::string hex_digits(const uint8_t* bytes, size_t count) {
  static const char kHex[] = "0123456789abcdef";
  std::string out(2 * count, '0');
  for (size_t i = 0; i < count; i++) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 15];
  }
  return out;
}

void wipe(void* memory, size_t size) {
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(memory);
  for (size_t i = 0; i < size; i++) bytes[i] = 0;
}

}  // namespace sha_blocks
