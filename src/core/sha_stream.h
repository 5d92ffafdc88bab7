// What SHA-1 and SHA-256 share around their block functions: the 64-byte
// block buffer, the closing padding, the big-endian words and the hex text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/sha_blocks.h"

namespace sha_blocks {

// Either hash's block function (their state arrays differ only in length).
using BlockFn = void (*)(uint32_t* state, const uint8_t* blocks, size_t count);

inline uint32_t load_be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Feeds `length` bytes to a hash whose buffer already holds `used` bytes:
// the buffer is filled and hashed, whole blocks are hashed straight from the
// caller's memory (no copy on the fast path), the rest waits in the buffer.
void absorb(uint32_t* state, uint8_t buffer[64], size_t used, const uint8_t* in, size_t length,
            BlockFn block);

// The bytes that close a message of `bits` bits: one 1 bit, zeros up to 56
// bytes into a block, then the length, big-endian. Written to `tail`; returns
// how many there are.
size_t final_padding(uint64_t bits, uint8_t tail[72]);

// `count` words as big-endian bytes (a digest).
void store_be32(const uint32_t* words, size_t count, uint8_t* out);

// Lower-case hex, two digits a byte.
std::string hex_digits(const uint8_t* bytes, size_t count);

// Clears a context in a way the compiler may not drop: it may have held
// secret-derived data.
void wipe(void* memory, size_t size);

}  // namespace sha_blocks
