// SHA-256 of FIPS 180-4 beside SHA-1, so that checking a download needs no
// crypto library; the block function is chosen as SHA-1's is
// (core/sha_blocks.h).
#include "core/sha256.h"

#include <cstdio>
#include <cstring>

#include "core/sha_stream.h"

namespace {

// n must stay between 1 and 31: at 0 the other shift would be by 32, which C++ leaves undefined
// for a 32-bit value.
inline uint32_t ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void transform(uint32_t state[8], const uint8_t block[64]) {
  uint32_t w[64];
  for (int i = 0; i < 16; i++) w[i] = sha_blocks::load_be32(block + 4 * i);
  // Each word builds on those 16, 15, 7 and 2 places before it, so the schedule has to be filled
  // in ascending order.
  for (int i = 16; i < 64; i++) {
    uint32_t s0 = ror(w[i - 15], 7) ^ ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = ror(w[i - 2], 17) ^ ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; i++) {
    uint32_t t1 = h + (ror(e, 6) ^ ror(e, 11) ^ ror(e, 25)) + ((e & f) ^ (~e & g)) +
                  sha_blocks::kSha256Round[i] + w[i];
    uint32_t t2 = (ror(a, 2) ^ ror(a, 13) ^ ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The eight variables move down one place, starting at h, so that each old value is copied
    // before it is overwritten.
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
  // The fill level comes from the count of earlier bytes, so it must be read before this call's
  // length is added.
  const size_t used = (ctx->bit_count / 8) % 64;
  ctx->bit_count += uint64_t(length) * 8;
  sha_blocks::absorb(ctx->state, ctx->buffer, used, static_cast<const uint8_t*>(bytes), length,
                     sha_blocks::sha256_active());
}

void SHA256_Final(uint8_t digest[32], SHA256_CTX* ctx) {
  uint8_t tail[72];
  // final_padding runs before SHA256_Update adds the tail's own bytes to bit_count, so the length
  // written is the message's alone. A 3-byte message gets a 61-byte tail, which completes one
  // 64-byte block and leaves nothing waiting.
  SHA256_Update(ctx, tail, sha_blocks::final_padding(ctx->bit_count, tail));
  sha_blocks::store_be32(ctx->state, 8, digest);
  sha_blocks::wipe(ctx, sizeof *ctx);
}

std::string sha256_hex(const uint8_t digest[32]) { return sha_blocks::hex_digits(digest, 32); }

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
  // fread returns 0 both at the end and on a read error; only ferror tells them apart, and it must
  // be asked before the file is closed. An empty file is no failure and gets the digest of zero
  // bytes.
  bool failed = std::ferror(fh) != 0;
  std::fclose(fh);
  uint8_t digest[32];
  // Finished even after a failed read, because this call also wipes the context.
  SHA256_Final(digest, &ctx);
  return failed ? "" : sha256_hex(digest);
}
