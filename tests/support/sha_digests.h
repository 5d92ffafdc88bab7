// One-shot digests of a buffer, over the streaming SHA-1 and SHA-256 calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

void sha1_bytes(const void* bytes, size_t length, uint8_t digest[20]);
void sha256_bytes(const void* bytes, size_t length, uint8_t digest[32]);
// A SHA-1 digest as 40 lower-case hex digits.
std::string sha1_hex(const uint8_t digest[20]);
