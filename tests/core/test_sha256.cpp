// SHA-256 against digests that sha256sum gave for the same bytes.
#include "core/sha256.h"
#include "support/sha_digests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Bytes (i * 7 + 3) mod 256, so that every length gives different data.
std::vector<uint8_t> pattern(size_t length) {
  std::vector<uint8_t> out(length);
  // The cast keeps the low eight bits: i = 36 gives 255, and i = 37 gives 262 - 256 = 6.
  for (size_t i = 0; i < length; i++) out[i] = uint8_t(i * 7 + 3);
  return out;
}

std::string digest_of(const void* bytes, size_t length) {
  uint8_t digest[32];
  sha256_bytes(bytes, length, digest);
  return sha256_hex(digest);
}

}  // namespace

TEST(Sha256, MatchesSha256sumAroundEveryPaddingBoundary) {
  // Lengths on both sides of the 55/56-byte point where the length field
  // stops fitting in the last block, and of one and two whole blocks.
  struct Case {
    // With the end marker and the 8-byte length, 55 bytes fill one block exactly (55 + 9 = 64) and
    // 56 need a second. The same step comes one block later, since 119 + 9 = 128.
    size_t length;
    const char* hex;
  } cases[] = {
      {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {1, "084fed08b978af4d7d196a7446a86b58009e636b611db16211b65a9aadff29c5"},
      {55, "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
      {56, "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
      {57, "35df609437dcfea3279283ab79fd554e2bf78f8f7ae2de532d8ee300b09e8f73"},
      {63, "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
      {64, "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
      {65, "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
      {119, "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
      {120, "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
      {127, "a8d23e75d936f303d248888d9b165ee543f4cbafcad3c9dd2a79bd84faa11d07"},
      {128, "d2742f1f4ac6bb7ca2b239ee18402ba8b3f9f8e652d2a72973c2b9ba11c08cf6"},
      {1000, "1e9bc38cbf860b9ec31918b065f9b52476c549a782e0e7990bed8ce3868d2371"},
  };
  for (const auto& c : cases) {
    auto data = pattern(c.length);
    // For length 0 the vector's data() may be null, so the hash has to accept a null pointer when
    // there are no bytes.
    EXPECT_EQ(digest_of(data.data(), data.size()), c.hex) << c.length;
  }
  // The standard's own examples.
  EXPECT_EQ(digest_of("abc", 3),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(digest_of(two_blocks.data(), two_blocks.size()),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, FeedingInPiecesGivesTheSameDigest) {
  // The same bytes as the 1000-byte row of the table above, hence the same digest.
  auto data = pattern(1000);
  // A fixed seed makes the cuts the same in every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; round++) {
    SHA256_CTX ctx;
    // The context must be set up anew each round before the first update, and the digest is read
    // only after the final call.
    SHA256_Init(&ctx);
    size_t at = 0;
    while (at < data.size()) {
      // A piece has 0 to 149 bytes, cut to what is left. An empty one is allowed: it must not
      // change the digest, and the loop simply draws again.
      size_t piece = std::min<size_t>(rng() % 150, data.size() - at);
      SHA256_Update(&ctx, data.data() + at, piece);
      at += piece;
    }
    uint8_t digest[32];
    SHA256_Final(digest, &ctx);
    EXPECT_EQ(sha256_hex(digest),
              "1e9bc38cbf860b9ec31918b065f9b52476c549a782e0e7990bed8ce3868d2371");
  }
}

TEST(Sha256, FileDigestCoversTheWholeFile) {
  namespace fs = std::filesystem;
  // The random number in the name keeps runs at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("qnd_sha256_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  {
    // The inner block closes the stream before the file is hashed; otherwise the last bytes could
    // still wait in its buffer.
    std::ofstream out(dir / "million_a.bin", std::ios::binary);
    out << std::string(1000000, 'a');
  }
  // A million bytes are exactly 15625 blocks of 64, so the padding forms a block of its own.
  EXPECT_EQ(sha256_file_hex((dir / "million_a.bin").string()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // A missing file gives an empty string, which cannot be mistaken for a digest of 64 characters.
  EXPECT_EQ(sha256_file_hex((dir / "missing.bin").string()), "");
  fs::remove_all(dir);
}
