/*
 * Builds the default vehicles as a small lumped file and finds or creates that file on disk. The
 * table of vehicles is packed into 80-byte records, these are wrapped as one named lump, and the
 * result is written to the temporary folder when no usable installed copy exists. The record
 * layout must match what vehicle_from_words reads.
 */
#include "gamedata/vehicle_template.h"

#include <array>
#include <cstdint>

#include "gamedata/lump_rewrite.h"
#include "gamedata/vehicles.h"
#include "storage/folders.h"

namespace {

struct DefaultVehicle {
  const char* name;
  int speed, random_battles, use_button, menu_button, override_walls, elevation;
  std::array<int, 3> flags;  // flag bits set, -1 for none
};

// A boat that sails over water (wall override 1) and a flying vehicle that
// passes over everything; both dismount onto the tile ahead.
constexpr DefaultVehicle kVehicles[] = {
    {"Boat", 4, -1, 0, -1, 1, 0, {6, 4, -1}},
    {"Airship", 3, -1, 0, -1, 3, 20, {0, 6, 4}},  // speed 3 stands for 10
};

// Stores the low 16 bits, low byte first, so -1 becomes FF FF and reads back as -1 through
// int16_t.
void put_word(std::string& bytes, size_t at, int32_t value) {
  bytes[at] = char(value & 0xFF);
  bytes[at + 1] = char((value >> 8) & 0xFF);
}

// The header is the name, a zero byte and the length with its high word first, each word low byte
// first. The 160 bytes of two vehicles give 00 00 A0 00.
std::string lump_record(const std::string& name, const std::string& data) {
  const uint32_t length = uint32_t(data.size());
  std::string out = name;
  out.push_back('\0');
  out.push_back(char((length >> 16) & 0xFF));
  out.push_back(char((length >> 24) & 0xFF));
  out.push_back(char(length & 0xFF));
  out.push_back(char((length >> 8) & 0xFF));
  return out + data;
}

}  // namespace

std::string default_vehicle_records() {
  std::string bytes;
  for (const DefaultVehicle& v : kVehicles) {
    std::string record(size_t(vehicle_record_words * 2), '\0');
    const std::string name = v.name;
    record[0] = char(name.size());
    for (size_t i = 0; i < name.size() && i < 15; ++i) record[1 + i] = name[i];
    put_word(record, 2 * 8, v.speed);
    int flags = 0;
    for (int bit : v.flags)
      if (bit >= 0) flags |= 1 << bit;
    // The Boat's bits 6 and 4 make 64 + 16 = 80; the Airship's bit 0 makes it 81.
    put_word(record, 2 * 9, flags);
    // These fill words 11 to 21 in the reader's order; word 10 stays zero.
    const int32_t values[11] = {v.random_battles, v.use_button, v.menu_button, 0, 0, 0,
                                v.override_walls, 0,            0,             0, v.elevation};
    for (int k = 0; k < 11; ++k) put_word(record, size_t(2 * (11 + k)), values[k]);
    bytes += record;
  }
  return bytes;
}

std::string vehicle_template_file_bytes() {
  return lump_record("quendaro.veh", default_vehicle_records());
}

std::string find_or_write_vehicle_template() {
  const std::string installed = finddatapath("quendaro.new", fileTypeFile, false);
  if (!installed.empty() && installed.rfind("res://", 0) != 0) return installed;
  const std::string written = add_trailing_slash(tmpdir) + "quendaro.new";
  if (real_isfile(written)) return written;
  if (!replace_lump_bytes(written, vehicle_template_file_bytes())) return "";
  return written;
}
