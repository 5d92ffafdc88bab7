// SHA-256 (FIPS 180-4). Downloaded support programs are checked against a
// SHA-256 digest pinned in the settings before anything from them is run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct SHA256_CTX {
  uint32_t state[8];
  uint64_t bit_count;   // bits hashed so far
  uint8_t buffer[64];
};

void SHA256_Init(SHA256_CTX* ctx);
void SHA256_Update(SHA256_CTX* ctx, const void* bytes, size_t length);
// Writes the 32-byte digest and clears the whole context.
void SHA256_Final(uint8_t digest[32], SHA256_CTX* ctx);

// 64 lower-case hex digits.
std::string sha256_hex(const uint8_t digest[32]);
// The 64 lower-case hex digits of a file's digest; "" when the file cannot be
// read (the file is read directly, in binary, never through the file layer's
// open hook, so what is hashed is exactly what lies on the disk).
std::string sha256_file_hex(const std::string& path);
