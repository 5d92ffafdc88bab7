// SHA-1 (FIPS 180-4). Used to fingerprint files and lumps; not for security.
#pragma once
#include <cstddef>
#include <cstdint>

struct SHA1_CTX {
  uint32_t state[5];
  uint32_t count[2];   // bits hashed, low word first
  uint8_t buffer[64];
};

void SHA1_Init(SHA1_CTX* ctx);
void SHA1_Update(SHA1_CTX* ctx, const void* bytes, size_t length);
// Writes the 20-byte digest and clears the whole context.
void SHA1_Final(uint8_t digest[20], SHA1_CTX* ctx);

