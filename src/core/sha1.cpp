// SHA-1 of FIPS 180-4. The block function is the processor's SHA
// instructions where it has them, else the plain code below (see
// core/sha_blocks.h); both give the same digests everywhere.
#include "core/sha1.h"

#include <cstring>

#include "core/sha_stream.h"

namespace {

inline uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Four rounds of twenty steps, each with its own function and constant; the
// message schedule is kept as a rolling window of 16 words.
#define SHA1_W(i) (w[(i) & 15] = rol(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ \
                                     w[((i) + 2) & 15] ^ w[(i) & 15], 1))
#define SHA1_STEP(f, k, wi)                              \
  do {                                                   \
    uint32_t t = rol(a, 5) + (f) + e + (k) + (wi);       \
    e = d;                                               \
    d = c;                                               \
    c = rol(b, 30);                                      \
    b = a;                                               \
    a = t;                                               \
  } while (0)

void transform(uint32_t state[5], const uint8_t block[64]) {
  uint32_t w[16];
  for (int i = 0; i < 16; i++) w[i] = sha_blocks::load_be32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 16; i++) SHA1_STEP((b & c) | (~b & d), 0x5A827999u, w[i]);
  for (int i = 16; i < 20; i++) SHA1_STEP((b & c) | (~b & d), 0x5A827999u, SHA1_W(i));
  for (int i = 20; i < 40; i++) SHA1_STEP(b ^ c ^ d, 0x6ED9EBA1u, SHA1_W(i));
  for (int i = 40; i < 60; i++) SHA1_STEP((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, SHA1_W(i));
  for (int i = 60; i < 80; i++) SHA1_STEP(b ^ c ^ d, 0xCA62C1D6u, SHA1_W(i));
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

#undef SHA1_STEP
#undef SHA1_W

}  // namespace

void sha_blocks::sha1_plain(uint32_t state[5], const uint8_t* blocks, size_t count) {
  for (; count; --count, blocks += 64) transform(state, blocks);
}

namespace {

// Bytes already waiting in the block buffer.
inline size_t buffered_bytes(const SHA1_CTX* ctx) { return (ctx->count[0] >> 3) & 63; }

void add_bit_count(SHA1_CTX* ctx, size_t bytes) {
  uint64_t bits = (uint64_t(ctx->count[1]) << 32 | ctx->count[0]) + uint64_t(bytes) * 8;
  ctx->count[0] = uint32_t(bits);
  ctx->count[1] = uint32_t(bits >> 32);
}

}  // namespace

void SHA1_Init(SHA1_CTX* ctx) {
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xEFCDAB89;
  ctx->state[2] = 0x98BADCFE;
  ctx->state[3] = 0x10325476;
  ctx->state[4] = 0xC3D2E1F0;
  ctx->count[0] = ctx->count[1] = 0;
  std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void SHA1_Update(SHA1_CTX* ctx, const void* bytes, size_t length) {
  const size_t have = buffered_bytes(ctx);
  add_bit_count(ctx, length);
  sha_blocks::absorb(ctx->state, ctx->buffer, have, static_cast<const uint8_t*>(bytes), length,
                     sha_blocks::sha1_active());
}

void SHA1_Final(uint8_t digest[20], SHA1_CTX* ctx) {
  uint8_t tail[72];
  const size_t tail_len =
      sha_blocks::final_padding(uint64_t(ctx->count[1]) << 32 | ctx->count[0], tail);
  SHA1_Update(ctx, tail, tail_len);
  sha_blocks::store_be32(ctx->state, 5, digest);
  sha_blocks::wipe(ctx, sizeof *ctx);
}

