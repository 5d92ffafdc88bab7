// Two record files compared record by record: one result per record of the
// longer file, -2 / 2 for records only B / only A has, 1 for a difference
// over the masked words, 0 for an equal record; false when a file is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "game/record_compare.h"

namespace {

// Records of two 16-bit words each, given as their first word (the second 7).
std::string records(const std::vector<int16_t>& first_words) {
  std::string bytes;
  for (int16_t w : first_words) {
    bytes += char(w & 0xFF);
    bytes += char((w >> 8) & 0xFF);
    bytes += char(7);
    bytes += char(0);
  }
  return bytes;
}

TEST(CompareRecordFiles, OneResultPerRecordOfTheLongerFile) {
  fixtures::TempDir dir{"qnd_record_compare"};
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("a"), records({1, 2, 3})));
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("b"), records({1, 9, 3, 4, 5})));
  // Record 1 of c differs only in its second word.
  std::string c = records({1, 2, 3});
  c[6] = char(8);
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("c"), c));
  const std::vector<int32_t> first_word_only = {1, 0};
  struct Case {
    std::string a, b;
    const std::vector<int32_t>* mask;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {"a", "b", nullptr, {0, 1, 0, -2, -2}},
      {"b", "a", nullptr, {0, 1, 0, 2, 2}},
      {"a", "c", nullptr, {0, 1, 0}},
      {"a", "c", &first_word_only, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a + " " + k.b + (k.mask ? " masked" : ""));
    std::vector<int32_t> result;
    EXPECT_TRUE(compare_record_files(result, dir.at(k.a), dir.at(k.b), 2, k.mask));
    EXPECT_EQ(result, k.expected);
  }
  std::vector<int32_t> result = {5, 5};
  EXPECT_FALSE(compare_record_files(result, dir.at("a"), dir.at("missing"), 2, nullptr));
  EXPECT_EQ(result, std::vector<int32_t>{0});
}

}  // namespace
