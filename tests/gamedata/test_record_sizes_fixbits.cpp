// Writing the record-size table "binsize.bin" and the applied-fixes table
// "fixbits.bin", and what the readers see afterwards.
#include <gtest/gtest.h>

#include <string>

#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "gamedata/record_sizes.h"
#include "support/game_folder.h"

namespace {

// Checks that a write through setbinsize or setfixbit reaches both the file on disk and the value
// the matching getter returns afterwards. The tests compare the file byte for byte and then ask
// the getter, because a cache sits between the two and could hide a stale value. Those caches
// outlive a single test, so they are emptied before and after each one.
class RecordSizesFixbits : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_record_sizes_cache();
    clear_stored_fixbits();
  }
  void TearDown() override {
    clear_record_sizes_cache();
    clear_stored_fixbits();
  }
  std::string file(const char* name) const { return fixtures::read_file_bytes(dir.at(name)); }
  void put(const char* name, const std::string& bytes) const {
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
  }
  std::string log() const { return file("g_debug.txt"); }

  // Must stay declared before game, which is built from its path; members are destroyed in reverse
  // order, so the folder outlives its user.
  fixtures::TempDir dir{"qnd_binsize"};
  GameInFolder game{dir.path()};
};

TEST_F(RecordSizesFixbits, SetbinsizeGrowsFileWithZeroWordsAndUpdatesCache) {
  // Kinds 0..4 recorded; kind 1 is 84 bytes.
  put("binsize.bin", std::string("\x78\x02\x54\x00\x20\x00\x22\x00\xFC\x02", 10));
  EXPECT_EQ(getbinsize(14), 40);  // before it was recorded
  setbinsize(14, 70);
  const std::string bytes = file("binsize.bin");
  ASSERT_EQ(bytes.size(), 30u);
  EXPECT_EQ(bytes.substr(0, 10), std::string("\x78\x02\x54\x00\x20\x00\x22\x00\xFC\x02", 10));
  // Each kind is a two-byte little-endian word, so kind 14 starts at byte 28 and kinds 5 to 13
  // become 28 - 10 = 18 zero bytes.
  EXPECT_EQ(bytes.substr(10, 18), std::string(18, '\0'));
  EXPECT_EQ(bytes.substr(28), std::string("\x46\x00", 2));
  EXPECT_EQ(getbinsize(14), 70);
  EXPECT_EQ(getbinsize(1), 84);
  // The file agrees with the cache when read afresh.
  clear_record_sizes_cache();
  EXPECT_EQ(getbinsize(14), 70);
  // Kind 13 now lies inside the file as a stored zero, so it reads as 0 and not as a default like
  // the 40 that kind 14 gave while it was past the end.
  EXPECT_EQ(getbinsize(13), 0);
}

TEST_F(RecordSizesFixbits, SetbinsizeCreatesMissingFileAndOverwritesInPlace) {
  setbinsize(0, 632);
  EXPECT_EQ(file("binsize.bin"), std::string("\x78\x02", 2));
  setbinsize(0, 700);
  EXPECT_EQ(file("binsize.bin"), std::string("\xBC\x02", 2));
  EXPECT_EQ(getbinsize(0), 700);
}

TEST_F(RecordSizesFixbits, SetbinsizeUnknownKindWritesNothing) {
  put("binsize.bin", std::string("\x78\x02", 2));
  for (int kind : {15, -1}) {
    setbinsize(kind, 0);
    EXPECT_NE(log().find("SETBINSIZE: Unknown binsize entry " + std::to_string(kind)),
              std::string::npos);
  }
  EXPECT_EQ(file("binsize.bin"), std::string("\x78\x02", 2));
}

TEST_F(RecordSizesFixbits, SetfixbitOnEmptyFileGrowsToTheBitsByte) {
  put("fixbits.bin", "");
  EXPECT_FALSE(getfixbit(33));  // cached before the write
  setfixbit(33, true);
  // Bit 33 is in byte 33 / 8 = 4 with mask 1 << (33 % 8) = 0x02, so the file grows to five bytes.
  EXPECT_EQ(file("fixbits.bin"), std::string("\0\0\0\0\x02", 5));
  EXPECT_TRUE(getfixbit(33));  // the cache was dropped
  EXPECT_FALSE(getfixbit(32));
}

TEST_F(RecordSizesFixbits, SetfixbitChangesOnlyItsBit) {
  put("fixbits.bin", std::string("\xFF\x81", 2));
  setfixbit(3, false);
  EXPECT_EQ(file("fixbits.bin"), std::string("\xF7\x81", 2));
  EXPECT_FALSE(getfixbit(3));
  EXPECT_TRUE(getfixbit(2));
  setfixbit(9, true);
  // Bit 9 is bit 1 of byte 1: 0x81 | 0x02 = 0x83.
  EXPECT_EQ(file("fixbits.bin"), std::string("\xF7\x83", 2));
  setfixbit(9, true);  // setting a set bit changes nothing
  EXPECT_EQ(file("fixbits.bin"), std::string("\xF7\x83", 2));
}

using RecordSizesFixbitsDeath = RecordSizesFixbits;
TEST_F(RecordSizesFixbitsDeath, SetfixbitOutsideKnownBitsEnds) {
  // This style runs the test again in a fresh child process for each expected death, so the parent
  // survives to check the next one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(setfixbit(34, true), "");
  EXPECT_DEATH(setfixbit(-1, true), "");
}

}  // namespace
