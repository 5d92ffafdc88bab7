// SHA-1 and SHA-256 block functions on the x86 SHA extensions (with SSSE3
// and SSE4.1), chosen at run time when the processor reports them. Elsewhere
// (or on other processors) the plain code runs.
#include "core/sha_blocks.h"
#include "core/sha_hardware_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

namespace sha_blocks {
namespace {

// Checks for all three extensions, since the block functions mix them: the byte shuffles need
// SSSE3, the blends and lane extraction SSE4.1. A processor without one of the queried CPUID
// leaves counts as lacking them.
bool cpu_has_sha() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const bool sha = b & (1u << 29);
  return ssse3 && sse41 && sha;
}

// Lets single functions use these instructions while the rest of the program is built for a
// plainer processor. Such a function may run only after cpu_has_sha has said yes.
#define SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

// An unaligned load, because neither the state array nor the caller's data has to start on a
// 16-byte boundary.
SHA_TARGET inline __m128i load128(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Four message words, byte-swapped by `mask` into the order the
// instructions take.
SHA_TARGET inline __m128i load_words(const uint8_t* p, __m128i mask) {
  return _mm_shuffle_epi8(load128(p), mask);
}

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

// The SHA-1 instructions want the earliest word in the highest lane, so state and message are
// reversed on the way in and the state is turned back at the end. Between blocks the state stays
// in registers; with a count of 0 it is written back unchanged.
SHA_TARGET void sha1_shani(uint32_t state[5], const uint8_t* data, size_t count) {
  // Reverses all 16 bytes, which does two jobs at once: each word becomes big-endian and the first
  // word lands in the top lane.
  const __m128i mask = _mm_set_epi64x(0x0001020304050607ll, 0x08090a0b0c0d0e0fll);
  __m128i abcd = _mm_shuffle_epi32(load128(state), 0x1B);
  // e travels alone in the top lane, the place where the sha1nexte and sha1rnds4 instructions look
  // for it.
  __m128i e0 = _mm_set_epi32(int(state[4]), 0, 0, 0);
  for (; count; --count, data += 64) {
    const __m128i abcd_save = abcd, e0_save = e0;
    __m128i e1;
    __m128i m0 = load_words(data, mask);
    __m128i m1 = load_words(data + 16, mask);
    __m128i m2 = load_words(data + 32, mask);
    __m128i m3 = load_words(data + 48, mask);
    // Rounds 0-15 take the block's words as they are.
    e0 = _mm_add_epi32(e0, m0);
    // Four rounds later, e is today's a rotated by 30. So abcd is saved before each group, and
    // sha1nexte derives the next e from it while adding the message words. Only the block's first
    // group uses a plain add, because e0 then holds a real e.
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    e1 = _mm_sha1nexte_epu32(e1, m1);
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    // A register's next four words take three steps: msg1 with the following register, an xor with
    // the one after that, then msg2 with the third. m0 passes through all three here and holds
    // words 16-19 when round 16 starts.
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
    // The input state is added back to end the block. For e this happened in the sha1nexte just
    // above, which rotates the a of four rounds ago and adds the saved e in one step.
    abcd = _mm_add_epi32(abcd, abcd_save);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = uint32_t(_mm_extract_epi32(e0, 3));
}

#undef SHA1_GROUP

// Message words 4g..4g+3 plus their round constants.
SHA_TARGET inline __m128i with_round_constants(__m128i m, int g) {
  // The aligned load needs kSha256Round to start on a 16-byte boundary; 4 * g words are 16 * g
  // bytes, so every group then keeps to it.
  return _mm_add_epi32(m, _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256Round + 4 * g)));
}

// One group of four SHA-256 rounds on message register m (words 4g..4g+3),
// preparing the schedule's later words in the others.
#define SHA256_GROUP(g, m, m1, m3)                                                             \
  {                                                                                            \
    __m128i k = with_round_constants(m, g);                                                    \
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);                                               \
    m1 = _mm_sha256msg2_epu32(_mm_add_epi32(m1, _mm_alignr_epi8(m, m3, 4)), m);                \
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));                      \
    m3 = _mm_sha256msg1_epu32(m3, m);                                                          \
  }

SHA_TARGET void sha256_shani(uint32_t state[8], const uint8_t* data, size_t count) {
  // Swaps the bytes inside each word but leaves the words in order, so unlike in SHA-1 the first
  // word sits in the lowest lane.
  const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bll, 0x0405060700010203ll);
  // The round instruction takes the state as two registers, a b e f and c d g h, named from the
  // top lane down. These four steps regroup the array's a-d and e-h into that layout.
  __m128i tmp = _mm_shuffle_epi32(load128(state), 0xB1);
  __m128i cdgh = _mm_shuffle_epi32(load128(state + 4), 0x1B);
  __m128i abef = _mm_alignr_epi8(tmp, cdgh, 8);
  cdgh = _mm_blend_epi16(cdgh, tmp, 0xF0);
  for (; count; --count, data += 64) {
    const __m128i abef_save = abef, cdgh_save = cdgh;
    __m128i m0 = load_words(data, mask);
    __m128i m1 = load_words(data + 16, mask);
    __m128i m2 = load_words(data + 32, mask);
    __m128i m3 = load_words(data + 48, mask);
    // Rounds 0-11: the block's words; the schedule starts on them.
    for (int g = 0; g < 3; ++g) {
      const __m128i m = g == 0 ? m0 : g == 1 ? m1 : m2;
      const __m128i k = with_round_constants(m, g);
      // Each instruction does two rounds with the two low words of k and returns the new a b e f,
      // while the old a b e f serves as the next c d g h. The two variables thus swap roles, and
      // the second call, given k's upper words by the 0x0E shuffle, puts the names right again.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));
    }
    // First half of making words 16-23: word i-16 plus the mix of word i-15. SHA256_GROUP adds
    // word i-7 and the mix of word i-2 when their registers come round.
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
  // Undoes the regrouping from the start, giving a-d and e-h in memory order again.
  tmp = _mm_shuffle_epi32(abef, 0x1B);
  cdgh = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(tmp, cdgh, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(cdgh, tmp, 8));
}

#undef SHA256_GROUP
#undef SHA_TARGET

}  // namespace

// The static makes the CPUID query happen once, at the first call; later calls return the stored
// pointer.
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
namespace sha_hardware_state {
bool g_plain = false;
}
using sha_hardware_state::g_plain;

// g_plain is read on every call, and the hashes ask anew on every update. A change therefore takes
// effect even within a message, without altering the digest, as both paths keep the state in the
// same layout between calls.
Sha1Fn sha1_active() {
  Sha1Fn hw = g_plain ? nullptr : sha1_hardware();
  return hw ? hw : sha1_plain;
}

Sha256Fn sha256_active() {
  Sha256Fn hw = g_plain ? nullptr : sha256_hardware();
  return hw ? hw : sha256_plain;
}


}  // namespace sha_blocks
