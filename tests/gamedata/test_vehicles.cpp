// Reading vehicle definition records from a ".veh" lump.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fixtures/lumps.h"
#include "gamedata/vehicles.h"

namespace {

const std::array<bool, 10> kNoFlags{};

// One 80-byte record: byte 0 the name length, then the name, then words.
std::string vehicle_record(unsigned char length, const std::string& name, int word8, int word9,
                           int first_other) {
  std::string bytes(80, '\0');
  bytes[0] = char(length);
  bytes.replace(1, name.size(), name);
  auto word = [&](int w, int value) {
    bytes[size_t(2 * w)] = char(value & 0xFF);
    bytes[size_t(2 * w + 1)] = char((value >> 8) & 0xFF);
  };
  word(8, word8);
  word(9, word9);
  word(10, 999);  // never read
  for (int w = 11; w <= 21; ++w) word(w, first_other + w - 11);
  word(22, 777);  // never read
  return bytes;
}

class Vehicles : public ::testing::Test {
 protected:
  fixtures::TempDir dir{"qnd_vehicles"};
  std::string lump = dir.at("game.veh");
};

TEST_F(Vehicles, ReadsNameValuesAndFlags) {
  ASSERT_TRUE(fixtures::write_file_bytes(
      lump, vehicle_record(7, "Airship", 3, 0x0200 | 0x41 | 0xFC00, -1) +
                vehicle_record(0x23, "ABCDEFGHIJKLMNO", 0xFFFE, 0, 100)));
  VehicleDef v;
  load_vehicle_data(lump, v, 0);
  EXPECT_EQ(v.name, "Airship");
  EXPECT_EQ(v.speed, 3);
  EXPECT_EQ(v.random_battles, -1);
  EXPECT_EQ(v.use_button, 0);
  EXPECT_EQ(v.elevation, 9);
  const std::array<bool, 10> flags = {true, false, false, false, false,
                                      false, true, false, false, true};
  EXPECT_EQ(v.flags, flags);  // bits past 9 are not flags

  // A length byte with high bits set gives the longest name, 15.
  load_vehicle_data(lump, v, 1);
  EXPECT_EQ(v.name, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(v.speed, -2);
  EXPECT_EQ(v.menu_button, 102);
  EXPECT_EQ(v.dismount_to, 109);
  EXPECT_EQ(v.flags, kNoFlags);
}

TEST_F(Vehicles, RecordPastTheEndReadsAsZeros) {
  ASSERT_TRUE(fixtures::write_file_bytes(lump, vehicle_record(7, "Airship", 3, 0x3FF, 5)));
  VehicleDef v;
  load_vehicle_data(lump, v, 0);
  load_vehicle_data(lump, v, 4);
  EXPECT_EQ(v.name, "");
  EXPECT_EQ(v.speed, 0);
  EXPECT_EQ(v.on_mount, 0);
  EXPECT_EQ(v.elevation, 0);
  EXPECT_EQ(v.flags, kNoFlags);
}

}  // namespace
