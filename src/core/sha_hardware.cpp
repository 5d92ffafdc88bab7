// SHA-1 and SHA-256 block functions on the x86 SHA extensions (with SSSE3
// and SSE4.1), chosen at run time when the processor reports them. Elsewhere
// (or on other processors) the plain code runs.
#include "core/sha_blocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

namespace sha_blocks {
namespace {

bool cpu_has_sha() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const bool sha = b & (1u << 29);
  return ssse3 && sse41 && sha;
}

#define SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

// One group of four SHA-1 rounds. The message schedule rotates through four
// registers; steps that prepare words past round 79 only touch registers
// that are not read again.
#define SHA1_GROUP(g, ecur, eoth, m, m1, m2, m3, f) \
  ecur = _mm_sha1nexte_epu32(ecur, m);              \
  eoth = abcd;                                      \
  m1 = _mm_sha1msg2_epu32(m1, m);                   \
  abcd = _mm_sha1rnds4_epu32(abcd, ecur, f);        \
  m3 = _mm_sha1msg1_epu32(m3, m);                   \
  m2 = _mm_xor_si128(m2, m);

SHA_TARGET void sha1_shani(uint32_t state[5], const uint8_t* data, size_t count) {
  const __m128i mask = _mm_set_epi64x(0x0001020304050607ll, 0x08090a0b0c0d0e0fll);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(int(state[4]), 0, 0, 0);
  for (; count; --count, data += 64) {
    const __m128i abcd_save = abcd, e0_save = e0;
    __m128i e1;
    __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), mask);
    __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)), mask);
    __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32)), mask);
    __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48)), mask);
    // Rounds 0-15 take the block's words as they are.
    e0 = _mm_add_epi32(e0, m0);
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    e1 = _mm_sha1nexte_epu32(e1, m1);
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    m0 = _mm_sha1msg1_epu32(m0, m1);
    e0 = _mm_sha1nexte_epu32(e0, m2);
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    m1 = _mm_sha1msg1_epu32(m1, m2);
    m0 = _mm_xor_si128(m0, m2);
    e1 = _mm_sha1nexte_epu32(e1, m3);
    e0 = abcd;
    m0 = _mm_sha1msg2_epu32(m0, m3);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    m2 = _mm_sha1msg1_epu32(m2, m3);
    m1 = _mm_xor_si128(m1, m3);
    // Rounds 16-79.
    SHA1_GROUP(4, e0, e1, m0, m1, m2, m3, 0)
    SHA1_GROUP(5, e1, e0, m1, m2, m3, m0, 1)
    SHA1_GROUP(6, e0, e1, m2, m3, m0, m1, 1)
    SHA1_GROUP(7, e1, e0, m3, m0, m1, m2, 1)
    SHA1_GROUP(8, e0, e1, m0, m1, m2, m3, 1)
    SHA1_GROUP(9, e1, e0, m1, m2, m3, m0, 1)
    SHA1_GROUP(10, e0, e1, m2, m3, m0, m1, 2)
    SHA1_GROUP(11, e1, e0, m3, m0, m1, m2, 2)
    SHA1_GROUP(12, e0, e1, m0, m1, m2, m3, 2)
    SHA1_GROUP(13, e1, e0, m1, m2, m3, m0, 2)
    SHA1_GROUP(14, e0, e1, m2, m3, m0, m1, 2)
    SHA1_GROUP(15, e1, e0, m3, m0, m1, m2, 3)
    SHA1_GROUP(16, e0, e1, m0, m1, m2, m3, 3)
    SHA1_GROUP(17, e1, e0, m1, m2, m3, m0, 3)
    SHA1_GROUP(18, e0, e1, m2, m3, m0, m1, 3)
    SHA1_GROUP(19, e1, e0, m3, m0, m1, m2, 3)
    e0 = _mm_sha1nexte_epu32(e0, e0_save);
    abcd = _mm_add_epi32(abcd, abcd_save);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = uint32_t(_mm_extract_epi32(e0, 3));
}

#undef SHA1_GROUP

alignas(16) constexpr uint32_t kSha256Round[64] = {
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

// One group of four SHA-256 rounds on message register m (words 4g..4g+3),
// preparing the schedule's later words in the others.
#define SHA256_GROUP(g, m, m1, m3)                                                             \
  {                                                                                            \
    __m128i k = _mm_add_epi32(m, _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256Round + 4 * (g)))); \
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);                                               \
    m1 = _mm_sha256msg2_epu32(_mm_add_epi32(m1, _mm_alignr_epi8(m, m3, 4)), m);                \
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));                      \
    m3 = _mm_sha256msg1_epu32(m3, m);                                                          \
  }

SHA_TARGET void sha256_shani(uint32_t state[8], const uint8_t* data, size_t count) {
  const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bll, 0x0405060700010203ll);
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i cdgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(tmp, cdgh, 8);
  cdgh = _mm_blend_epi16(cdgh, tmp, 0xF0);
  for (; count; --count, data += 64) {
    const __m128i abef_save = abef, cdgh_save = cdgh;
    __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), mask);
    __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)), mask);
    __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32)), mask);
    __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48)), mask);
    // Rounds 0-11: the block's words; the schedule starts on them.
    for (int g = 0; g < 3; ++g) {
      const __m128i m = g == 0 ? m0 : g == 1 ? m1 : m2;
      const __m128i k = _mm_add_epi32(m, _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256Round + 4 * g)));
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));
    }
    m0 = _mm_sha256msg1_epu32(m0, m1);
    m1 = _mm_sha256msg1_epu32(m1, m2);
    // Rounds 12-63.
    SHA256_GROUP(3, m3, m0, m2)
    SHA256_GROUP(4, m0, m1, m3)
    SHA256_GROUP(5, m1, m2, m0)
    SHA256_GROUP(6, m2, m3, m1)
    SHA256_GROUP(7, m3, m0, m2)
    SHA256_GROUP(8, m0, m1, m3)
    SHA256_GROUP(9, m1, m2, m0)
    SHA256_GROUP(10, m2, m3, m1)
    SHA256_GROUP(11, m3, m0, m2)
    SHA256_GROUP(12, m0, m1, m3)
    SHA256_GROUP(13, m1, m2, m0)
    SHA256_GROUP(14, m2, m3, m1)
    SHA256_GROUP(15, m3, m0, m2)
    abef = _mm_add_epi32(abef, abef_save);
    cdgh = _mm_add_epi32(cdgh, cdgh_save);
  }
  tmp = _mm_shuffle_epi32(abef, 0x1B);
  cdgh = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(tmp, cdgh, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(cdgh, tmp, 8));
}

#undef SHA256_GROUP
#undef SHA_TARGET

}  // namespace

Sha1Fn sha1_hardware() {
  static const Sha1Fn fn = cpu_has_sha() ? sha1_shani : nullptr;
  return fn;
}

Sha256Fn sha256_hardware() {
  static const Sha256Fn fn = cpu_has_sha() ? sha256_shani : nullptr;
  return fn;
}

}  // namespace sha_blocks

#else

namespace sha_blocks {
Sha1Fn sha1_hardware() { return nullptr; }
Sha256Fn sha256_hardware() { return nullptr; }
}  // namespace sha_blocks

#endif

namespace sha_blocks {
namespace {
bool g_plain = false;
}

Sha1Fn sha1_active() {
  Sha1Fn hw = g_plain ? nullptr : sha1_hardware();
  return hw ? hw : sha1_plain;
}

Sha256Fn sha256_active() {
  Sha256Fn hw = g_plain ? nullptr : sha256_hardware();
  return hw ? hw : sha256_plain;
}

void prefer_plain(bool plain) { g_plain = plain; }

}  // namespace sha_blocks
