// The block functions behind SHA-1 and SHA-256: the plain code, the
// processor's SHA instructions where it has them, and the choice between
// them (made once, at first use). sha1.cpp and sha256.cpp hash through
// these; the tests compare the two paths.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sha_blocks {

// Hash `count` whole 64-byte blocks into the state.
using Sha1Fn = void (*)(uint32_t state[5], const uint8_t* blocks, size_t count);
using Sha256Fn = void (*)(uint32_t state[8], const uint8_t* blocks, size_t count);

void sha1_plain(uint32_t state[5], const uint8_t* blocks, size_t count);
void sha256_plain(uint32_t state[8], const uint8_t* blocks, size_t count);

// The processor's path; null when this processor (or build) lacks it.
Sha1Fn sha1_hardware();
Sha256Fn sha256_hardware();

// What the hashes use: the processor's path when present, else the plain
// one. prefer_plain(true) makes every later hash use the plain code (tests).
Sha1Fn sha1_active();
Sha256Fn sha256_active();
void prefer_plain(bool plain);

}  // namespace sha_blocks
