// The two block paths of SHA-1 and SHA-256, the processor's instructions
// and the plain code: the published vectors on each, and the same digests
// from both on random data of random lengths and on a large buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/sha1.h"
#include "core/sha256.h"
#include "core/sha_blocks.h"
#include "support/core_state_hooks.h"
#include "support/sha_digests.h"

namespace {

// Chooses the path for as long as the object lives. The switch is global, and the destructor
// resets it even when a failed ASSERT leaves the test early. It sets false and not the value found
// before, so an inner object would also end the effect of an outer one.
struct PlainOnly {
  explicit PlainOnly(bool plain) { sha_blocks::prefer_plain(plain); }
  ~PlainOnly() { sha_blocks::prefer_plain(false); }
};

std::string sha1_of(const std::string& s) {
  uint8_t d[20];
  sha1_bytes(s.data(), s.size(), d);
  return sha1_hex(d);
}

std::string sha256_of(const std::string& s) {
  uint8_t d[32];
  sha256_bytes(s.data(), s.size(), d);
  return sha256_hex(d);
}

// Both digests of s, on the path chosen by plain.
std::pair<std::string, std::string> digests(const std::string& s, bool plain) {
  // The object needs a name, since an unnamed one would end at once. Both digests are made before
  // it goes out of scope.
  PlainOnly path(plain);
  return {sha1_of(s), sha256_of(s)};
}

// Both are needed: with one of them absent, that digest would be compared with another run of the
// plain code.
bool has_hardware() { return sha_blocks::sha1_hardware() && sha_blocks::sha256_hardware(); }

}  // namespace

TEST(ShaPaths, KnownVectorsOnBothPaths) {
  const std::string million_a(1000000, 'a');
  struct Vector {
    std::string input;
    const char* sha1;
    const char* sha256;
  };
  // The inputs cover one block (0 and 3 bytes), padding that spills into a second (56), a whole
  // block plus a partial one (112) and a long run of whole blocks.
  const Vector vectors[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "a49b2446a02c645bf419f995b67091253a04a259",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {million_a, "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Where the processor lacks the instructions, the second pass repeats the plain code, so this
  // test needs no skip.
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain" : "processor (or plain where absent)");
    for (const Vector& v : vectors) {
      // The length names the input in a failure message; the text itself can be a million
      // characters.
      SCOPED_TRACE(v.input.size());
      const auto [s1, s256] = digests(v.input, plain);
      EXPECT_EQ(s1, v.sha1);
      EXPECT_EQ(s256, v.sha256);
    }
  }
}

TEST(ShaPaths, BothPathsAgreeOnRandomLengthsAndALargeBuffer) {
  if (!has_hardware()) GTEST_SKIP() << "this processor has no SHA instructions";
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> length(0, 10000);
  for (int i = 0; i < 300; ++i) {
    std::string s(size_t(length(rng)), '\0');
    for (char& c : s) c = char(rng());
    SCOPED_TRACE(s.size());
    // An ASSERT stops at the first length on which the two differ, so one fault does not print up
    // to 300 failures.
    ASSERT_EQ(digests(s, true), digests(s, false));
  }
  std::string large(size_t(16) << 20, '\0');
  for (size_t i = 0; i < large.size(); i += 4) {
    const uint32_t v = uint32_t(rng());
    // One draw fills four bytes, lowest first. Shifting them out gives the same buffer whatever
    // the machine's byte order.
    for (size_t k = 0; k < 4 && i + k < large.size(); ++k) large[i + k] = char(v >> (8 * k));
  }
  EXPECT_EQ(digests(large, true), digests(large, false));
  // Updates in odd pieces take the same path through the block buffer.
  for (bool plain : {true, false}) {
    PlainOnly path(plain);
    SHA1_CTX c1;
    SHA256_CTX c2;
    SHA1_Init(&c1);
    SHA256_Init(&c2);
    // 4093 is 63 * 64 + 61, so the updates begin at shifting places within a block and in time
    // reach all 64 of them.
    for (size_t at = 0; at < (size_t(1) << 20); at += 4093) {
      // After 256 full pieces 768 bytes are left, and the last piece is cut to that.
      const size_t n = std::min<size_t>(4093, (size_t(1) << 20) - at);
      SHA1_Update(&c1, large.data() + at, n);
      SHA256_Update(&c2, large.data() + at, n);
    }
    uint8_t d1[20], d2[32];
    SHA1_Final(d1, &c1);
    SHA256_Final(d2, &c2);
    // The same first 1 MiB hashed in one call. path is still alive here, so the pieces and the
    // whole are compared on the same block code.
    const std::string prefix = large.substr(0, size_t(1) << 20);
    EXPECT_EQ(sha1_hex(d1), sha1_of(prefix));
    EXPECT_EQ(sha256_hex(d2), sha256_of(prefix));
  }
}
