/*
 * Each digest is one init, a single update over the whole buffer and a final, on a local context.
 * The caller provides the digest array, 20 bytes for SHA-1 and 32 for SHA-256.
 */
#include "support/sha_digests.h"

#include "core/sha1.h"
#include "core/sha256.h"
#include "core/sha_stream.h"

void sha1_bytes(const void* bytes, size_t length, uint8_t digest[20]) {
  SHA1_CTX ctx;
  SHA1_Init(&ctx);
  SHA1_Update(&ctx, bytes, length);
  SHA1_Final(digest, &ctx);
}

void sha256_bytes(const void* bytes, size_t length, uint8_t digest[32]) {
  SHA256_CTX ctx;
  SHA256_Init(&ctx);
  SHA256_Update(&ctx, bytes, length);
  SHA256_Final(digest, &ctx);
}

std::string sha1_hex(const uint8_t digest[20]) { return sha_blocks::hex_digits(digest, 20); }
