// SHA-256 of FIPS 180-4 beside SHA-1, so that checking a download needs no
// crypto library; the block function is chosen as SHA-1's is
// (core/sha_blocks.h).
#include "core/sha256.h"

#include <cstdio>
#include <cstring>

#include "core/sha_blocks.h"

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
    0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
    0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
    0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
    0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
    0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
    0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

inline uint32_t ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void transform(uint32_t state[8], const uint8_t block[64]) {
  uint32_t w[64];
  for (int i = 0; i < 16; i++) {
    w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
           uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
  }
  for (int i = 16; i < 64; i++) {
    uint32_t s0 = ror(w[i - 15], 7) ^ ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = ror(w[i - 2], 17) ^ ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; i++) {
    uint32_t t1 = h + (ror(e, 6) ^ ror(e, 11) ^ ror(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] +
                  w[i];
    uint32_t t2 = (ror(a, 2) ^ ror(a, 13) ^ ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

}  // namespace

void sha_blocks::sha256_plain(uint32_t state[8], const uint8_t* blocks, size_t count) {
  for (; count; --count, blocks += 64) transform(state, blocks);
}

void SHA256_Init(SHA256_CTX* ctx) {
  static constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(ctx->state, kInitial, sizeof kInitial);
  ctx->bit_count = 0;
  std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void SHA256_Update(SHA256_CTX* ctx, const void* bytes, size_t length) {
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  size_t used = (ctx->bit_count / 8) % 64;
  ctx->bit_count += uint64_t(length) * 8;
  if (used > 0) {
    size_t take = 64 - used < length ? 64 - used : length;
    std::memcpy(ctx->buffer + used, in, take);
    in += take;
    length -= take;
    if (used + take < 64) return;
    sha_blocks::sha256_active()(ctx->state, ctx->buffer, 1);
  }
  if (length >= 64) {
    sha_blocks::sha256_active()(ctx->state, in, length / 64);
    in += length / 64 * 64;
    length %= 64;
  }
  if (length > 0) std::memcpy(ctx->buffer, in, length);
}

void SHA256_Final(uint8_t digest[32], SHA256_CTX* ctx) {
  uint64_t bits = ctx->bit_count;
  size_t used = (bits / 8) % 64;
  // Padding: one 1 bit, zeros up to 56 bytes into a block, then the length.
  uint8_t pad[72] = {0x80};
  size_t pad_len = used < 56 ? 56 - used : 120 - used;
  for (int i = 0; i < 8; i++) pad[pad_len + i] = uint8_t(bits >> (56 - 8 * i));
  SHA256_Update(ctx, pad, pad_len + 8);
  for (int i = 0; i < 8; i++) {
    digest[4 * i] = uint8_t(ctx->state[i] >> 24);
    digest[4 * i + 1] = uint8_t(ctx->state[i] >> 16);
    digest[4 * i + 2] = uint8_t(ctx->state[i] >> 8);
    digest[4 * i + 3] = uint8_t(ctx->state[i]);
  }
  std::memset(ctx, 0, sizeof *ctx);
}

void sha256_bytes(const void* bytes, size_t length, uint8_t digest[32]) {
  SHA256_CTX ctx;
  SHA256_Init(&ctx);
  SHA256_Update(&ctx, bytes, length);
  SHA256_Final(digest, &ctx);
}

std::string sha256_hex(const uint8_t digest[32]) {
  static const char kHex[] = "0123456789abcdef";
  std::string out(64, '0');
  for (int i = 0; i < 32; i++) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  return out;
}

std::string sha256_file_hex(const std::string& path) {
  std::string native = path;
  for (char& ch : native)
    if (ch == '\\') ch = '/';
  std::FILE* fh = std::fopen(native.c_str(), "rb");
  if (!fh) return "";
  SHA256_CTX ctx;
  SHA256_Init(&ctx);
  uint8_t chunk[16384];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, fh)) > 0) SHA256_Update(&ctx, chunk, got);
  bool failed = std::ferror(fh) != 0;
  std::fclose(fh);
  uint8_t digest[32];
  SHA256_Final(digest, &ctx);
  return failed ? "" : sha256_hex(digest);
}
